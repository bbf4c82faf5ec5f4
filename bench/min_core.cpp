// The smallest Qt Core program: loads Qt Core and returns; the yardstick for Qt's own start.
#include <QString>

int main(int argc, char* argv[]) {
    return QString::fromLocal8Bit(argv[argc - 1]).isNull() ? 1 : 0;
}
