#error "Qt Widgets may only be used in src/ui, src/reportdesigner and the executables"
