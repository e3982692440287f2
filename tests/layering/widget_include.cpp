// Must not compile in a headless library: see tests/layering/CMakeLists.txt.
#include <QtWidgets/QWidget>

int ProbeWidgetInclude() { return sizeof(QWidget); }
