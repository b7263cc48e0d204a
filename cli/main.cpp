// quelvara-cli: the scriptable face of the core.
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "Uso: quelvara-cli COMANDO [OPCIONES]\n";
    return 0;
  }
  std::cerr << "quelvara-cli: falta el comando (vea quelvara-cli --help)\n";
  return 2;
}
