#include "finder.h"

#include "app/quellan.h"

#include <QProgressBar>
#include <QWidget>

Finder::Finder(QUELLAN &main) : QObject(&main), m_main(main) {}

Finder::~Finder() {
    delete m_progr;
}

void Finder::run() {}

void Finder::closeProgress() {
    if (m_progr)
        m_progr->close();
}

QWidget *Finder::progr() const {
    return m_progr;
}

QProgressBar *Finder::prog() const {
    return m_prog;
}
