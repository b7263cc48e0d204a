// Reading the options of a command's arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelvara::cli {

// The value written after the option args[i], with `i` moved onto it;
// nothing, and `error` set, when the option was given before (`repetida`) or
// no value (or an empty one) follows it.
inline std::optional<std::string> valor_de_opcion(const std::vector<std::string>& args, size_t& i, bool repetida,
                                                  std::string& error) {
  const std::string& a = args[i];
  if (repetida) return error = "la opción " + a + " está repetida", std::nullopt;
  if (i + 1 >= args.size() || args[i + 1].empty()) return error = "falta el valor de " + a, std::nullopt;
  return args[++i];
}

}  // namespace quelvara::cli
