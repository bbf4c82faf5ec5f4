// A C++ program that does nothing: the cost of starting any process with the C++ runtime.
#include <string>

int main(int argc, char* argv[]) {
    return std::string(argv[argc - 1]).empty() ? 1 : 0;
}
