#include "preferizer.h"

#include "app/quellan.h"

Preferizer::Preferizer(QUELLAN &main) : QDialog(&main), m_main(main) {}

void Preferizer::closeForExit() {
    close();
}
