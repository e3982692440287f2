#error "Qt Print Support may only be used in src/ui, src/reportdesigner and the executables"
