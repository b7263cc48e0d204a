// The settings of the run: saved when the object is created, established by
// set(), put back by reset() (also on destruction).
//
// What they mean here: the Spanish (Argentina) locale for everything shown
// (dates dd/mm/yyyy with the century, decimal comma, thousands point, 24-hour
// time) and Qt's own texts in Spanish (Sí, No, Cancelar...); the C locale for the core's number formatting; the working folder.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>

namespace quelvara {

class environment {
 public:
  environment();
  ~environment();
  environment(const environment&) = delete;
  environment& operator=(const environment&) = delete;

  void set(const std::filesystem::path& carpeta);
  void reset();

 private:
  QLocale locale_qt_;
  std::locale locale_cpp_;
  std::string locale_c_;
  std::string ctype_c_;
  std::filesystem::path carpeta_;
  std::unique_ptr<QTranslator> traductor_;
  bool puesto_ = false;
};

}  // namespace quelvara
