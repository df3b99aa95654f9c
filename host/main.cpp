// placeholder until the adapters land
int main() { return 0; }
