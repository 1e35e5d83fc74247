<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en_GB">
<context>
    <name>DetailsPane</name>
    <message>
        <source>no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the reply came incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the address cannot be asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Nobody is playing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players read at %1; the rules could not be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules read at %1; the players could not be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asked at %1; the players and rules could not be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asked at %1; the players could not be read: %2; the rules: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players and rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking %1 again…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking %1 for its players and rules…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server is being checked; its players and rules are asked for once it answers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server could not be asked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Players (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;ules (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;ules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 servers are selected: select one to see its players and rules.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a server that answered to see who is playing on it and how it is set up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server has not been checked: its players and rules are asked for once it answers a check (F5).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server did not answer the check, so its players and rules are not asked for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server&apos;s reply to the check was not understood, so its players and rules are not asked for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This row&apos;s address cannot be asked: only one server&apos;s IPv4 address and a port from 1 to 65535 are.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditDialog</name>
    <message>
        <source>The IP you entered is not valid, it must have the format: &apos;*.*.*.*:#&apos; Where * is 1 to 3 numbers, and # is 1 to 5 numbers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This IP is the same as another one already on the list, or has not been altered. No changes will be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit favourite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address and port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the ip if you like....it will be checked for validity. If you enter more than one, the first one will be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name of the server, change it all ya want</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Entry:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FavouritesLoader</name>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it was made by a copy on another computer (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the copy that made it no longer runs, but this user may not remove it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Tallowmere cannot tell whether another copy has the favourites in this folder open: the lock file tallowmere.lock is in the way, and %1. So that no two copies edit the same favourites, this copy will now close.

If no other copy of The Tallowmere is running (on this computer, or on another one that shares the folder), delete tallowmere.lock from this folder and start again:

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The favourites in this folder are already open in another copy of The Tallowmere. Only one copy at a time can edit them, so this copy will now close.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find an HL executable. FirstRun will now be set to 1, so you can reconfigure at restart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looks as if somefings gorn wrong! Bugger. Check preferences and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It seems this program crashed previously, damaging your favsvrs.dat file. You have chosen not to allow repair. The program will now close.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It seems this program crashed previously, damaging your favsvrs.dat file. The file will now be repaired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The favourites file could not be repaired, so it was not loaded and will not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The favourites could not be loaded, so the list is empty and favsvrs.dat will be left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FavouritesSaver</name>
    <message>
        <source>favsvrs.dat has been changed by another program since The Tallowmere loaded it (the game rewrites it when it exits):

%1

Yes: merge. The servers that are not favourites are kept as the file now holds them, and the favourites that were added to it are kept after yours.
No: save your list with the servers that are not favourites as they were when The Tallowmere loaded the file; what the other program changed is left out.
Cancel: go back to the list without saving.

Whichever you save, the file as it is now is kept in favsvrs.bak.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favsvrs.dat is now empty: another program emptied it since The Tallowmere loaded it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favsvrs.dat is damaged: another program changed it since The Tallowmere loaded it, and its last line is not &quot;}&quot;, so it was cut short.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes: save your list with the servers that are not favourites as they were when The Tallowmere loaded the file. favsvrs.bak then keeps the file as it was loaded; the damaged file is not kept.
Cancel: go back to the list without saving; favsvrs.dat is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favsvrs.dat has been removed since The Tallowmere loaded it, so your favourites were not saved and the program stays open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favsvrs.dat can no longer be read, so your favourites were not saved and the program stays open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Put the file back and close again, export your list (File &gt; Export list...), or answer No.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your favourites could not be saved, so favsvrs.dat was left as it was and the program stays open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I propose the following question:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to save changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favsvrs.dat changed again while the last question was open. This is what it holds now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your favourites were saved. favsvrs.bak was left as it was: the copy of favsvrs.dat that The Tallowmere made when it loaded the file (%1) has been changed by another program since, so it is not the file as loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Tallowmere could not remove its scratch files:

%1

They hold nothing that is not saved or given up; you may delete them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save your list to favsvrs.dat before Half-Life starts?

The game reads the file as it starts and writes it back as it exits: what is not saved now is not in the game, and its save at the exit leaves it out of the file (The Tallowmere merges the two at its close).

Yes: save, then start the game.
No: start the game with the file as it is.
Cancel: start nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your favourites were saved, but favsvrs.dat could not be read back, so the next save will ask about it as a file another program changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileChecks</name>
    <message>
        <source>The file is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>Find servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, from %2, line %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, from the Masters setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no Master block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 names no master server that can be asked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No master server is named.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master servers asked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Game:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asks the master servers for their lists, then every server listed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stops at once; nothing more is sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ilter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter by name or map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name or map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not &amp;empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not f&amp;ull</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hide Steam-protocol servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers of protocol 47 and up, which the game of that era cannot join.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds the selected servers that are not in the list yet. You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies the selected servers&apos; addresses, one a line (Ctrl+C).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add to favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its name was not found (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: part of its list did not come</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: its list was cut short at the most this window asks for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No master server answered. Paste addresses from your network&apos;s web list of servers into the main window instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 server found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 servers found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking up the master servers…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the master servers: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding could not go on: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 checked, %2 answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Finder</name>
    <message>
        <source>Progress....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too much text! Probably...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FolderLock</name>
    <message>
        <source>The lock file could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JoinServer</name>
    <message>
        <source>the value JoinCommand (a multi-string value) of the registry key
%1\Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the line JoinCommand in the section [Config] of
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life could not be started: the game folder is not there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the game folder in File &gt; Preferences.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life could not be started: hl.exe is not in the game folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life could not be started: Wine was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game is a Windows program, and on this system it runs through Wine, but no program called &quot;wine&quot; is on the path.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Wine (on Debian or Ubuntu: sudo apt install wine), or set a join command of your own in %1

for example:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The join command could not be started: its first word, the program, is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The join command could not be started: its program was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command is %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select one server to join.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only a server with a plain IPv4 address, four numbers from 0 to 255 such as 192.0.2.10, can be joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This address belongs to no single server (0.x.x.x, multicast or broadcast), so it cannot be joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only a server whose port is a number from 1 to 65535 can be joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts Half-Life connected to the selected server (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The join command could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 speaks network protocol %2, the Steam version&apos;s; Half-Life %3 (the pre-Steam game) cannot join it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the server&apos;s password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game&apos;s console would end the command at &quot;;&quot; and run the rest as a command of its own, so a password with &quot;;&quot; cannot be passed to the game.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game&apos;s console reads a double quote (&quot;) as the start or end of a quoted word, so a password with one cannot be passed to the game.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game&apos;s console would end the command at a line break, a tab or another control character, so a password with one cannot be passed to the game.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game would take a password that starts with + or - for a command or an option of its own, so it cannot be passed to the game.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Joiner</name>
    <message>
        <source>Asking %1 …</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for Half-Life to end …</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sent a reply that The Tallowmere does not understand. Start the game and connect all the same?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not answer. Start the game and connect all the same?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life, started from The Tallowmere, is still running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server runs %1 (folder %2), which is not installed in %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2) asks for a password. It is passed to the game and kept nowhere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life, started from The Tallowmere, is still running. When it exits it writes favsvrs.dat, over what you save now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close &amp;anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life, started from The Tallowmere, has ended. You can close The Tallowmere now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be asked (%2). Start the game and connect all the same?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListFileCommands</name>
    <message>
        <source>Server List Export Files (*.fsv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
This file does not exist.
Create the file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1

This is, or leads to, one of the files that Half-Life and The Tallowmere keep in the game folder (favsvrs.dat, tempsvrs.dat, undofile.fud, favsvrs.bak, tallowmere.lock). Exporting to it would replace that file with a list file: the game would lose its servers or could no longer read them. Please choose another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list could not be exported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your servers list has been exported to: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import from...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File imported: Any duplicates were not added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list could not be imported.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayersTableModel</name>
    <message>
        <source>No name yet: still connecting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server gave no time that can be shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time played</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Preferizer</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locate your Half-Life Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the path requires a restart of the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half-Life folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Misc. Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for HL.exe in folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try to repair favsvrs.dat if it is corrupt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add IPs on enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your Half-Life Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read. Insert a disk or choose another drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid HL version number! Must be #.#.#.#!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find an HL executable, or the directory don&apos;t exist! Continue anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hmmm...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>So, you ain&apos;t used the HL server browser before eh? Just making conversation...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A blank favourites file could not be created in this folder, so your preferences were not stored. Choose a folder you can write to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program restart required:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program will now close.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ve changed yer HL folder:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QUELLAN</name>
    <message>
        <source>The Tallowmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favourite servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste the text you want to search into here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add any IP addresses in the above text box to the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to search!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used to remove item(s) from the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears the list. Edit &gt; Undo brings it back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preferences...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import list...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export list...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check status...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Somefink went wrong....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the first run. You need to set the preferences before continuing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WARNING!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure? This can be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Sat the joose, loose,) About: (thus hoos)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Tallowmere %1, the Half-Life favourite servers editor, by The Tallowmere authors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+J</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find servers...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RulesTableModel</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerListModel</name>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusColumns</name>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something came back, but not an answer to the question asked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing came back, however often it was asked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only one server&apos;s IPv4 address and a port from 1 to 65535 are asked; nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (1 bot)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (%1 bots)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s network protocol: 46 for servers of the game&apos;s first years, which only its first versions can join; 47 or 48 for later ones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Players</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server&apos;s own name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusCommands</name>
    <message>
        <source>Copy address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies the selected servers&apos; addresses, one a line (Ctrl+C; Ctrl+Shift+C copies the whole rows).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy rows as text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove servers that did not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes the servers that stayed silent out of the list. You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the servers&apos; own names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Renames every answering server still called &quot;%1&quot; after the name it gives itself. You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Renames the selected answering servers after the names they give themselves. You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one server asked did not answer. Is this computer connected to the network?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of the %1 servers answered. Is this computer connected to the network?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove them from the list all the same? You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the server that did not answer from the list? You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the %1 servers that did not answer from the list? You can undo this.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusWindow</name>
    <message>
        <source>Server status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stops the check; nothing more is sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check &amp;again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asks every server in the list again (F5).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove servers that did not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the servers&apos; own &amp;names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own names for se&amp;lected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check could not start: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: %1 answering, %2 no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 bad reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UndoBuffer</name>
    <message>
        <source>The undo buffer could not be written, so the list was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The undo buffer could not be written, so nothing was undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>undone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>redone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The undo buffer could not be read, so nothing was %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The undo buffer is damaged, so nothing was %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file ends inside an entry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The undo buffer could not be written. Your favourites are loaded, but changes to the list cannot be made until it can be.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserDialogs</name>
    <message>
        <source>Warning:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
