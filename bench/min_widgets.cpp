// The smallest Qt Widgets program: loads Qt Widgets, Gui and Core and returns, with no window.
#include <QWidget>

int main(int argc, char*[]) {
    // Names a Widgets symbol so the linker keeps the library.
    return argc > 99 ? static_cast<int>(QWidget::staticMetaObject.methodCount()) : 0;
}
