/*
 * Defines the page base's constructor; every hook keeps its empty default.
 */
#include "ui/main/PagePanel.h"

TPagePanel::TPagePanel(QWidget* parent) : QWidget(parent) {}
