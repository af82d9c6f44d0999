#include <cstdio>

int main()
{
    std::puts("Tovelin: the program is built; its window does not exist yet.");
    return 0;
}
