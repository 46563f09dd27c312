// The smallest process of the same make as tessaro-dd (C++, the same standard library): what
// starting any such program costs, the reference for the command line's figures.
#include <iostream>

int main() {
    std::cout << "hello, world\n";
    return 0;
}
