#include <cstdio>
int main() { std::puts("kessel-demo"); return 0; }
