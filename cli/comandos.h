// The commands of quelvara-cli; each takes the arguments after its name and
// returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace quelvara::cli {

int validar(const std::vector<std::string>& args);
int presentar(const std::vector<std::string>& args);
int comparar(const std::vector<std::string>& args);

}  // namespace quelvara::cli
