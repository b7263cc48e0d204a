#include "ui/environment.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <clocale>
#include <system_error>

namespace quelvara {

namespace {
std::string actual(int categoria) {
  const char* l = std::setlocale(categoria, nullptr);
  return l ? l : "C";
}
}  // namespace

environment::environment() : locale_qt_(QLocale()), locale_cpp_(std::locale()) {
  locale_c_ = actual(LC_ALL);
  ctype_c_ = actual(LC_CTYPE);
  std::error_code ec;
  carpeta_ = std::filesystem::current_path(ec);
}

environment::~environment() { reset(); }

void environment::set(const std::filesystem::path& carpeta) {
  QLocale es(QLocale::Spanish, QLocale::Argentina);
  es.setNumberOptions(QLocale::DefaultNumberOptions);
  QLocale::setDefault(es);
  // The standard buttons and dialogs of Qt speak Spanish too, when the
  // translation is installed.
  if (QCoreApplication::instance() && !traductor_) {
    auto t = std::make_unique<QTranslator>();
    if (t->load(es, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(t.get()))
      traductor_ = std::move(t);
  }
  // The core formats and reads numbers with a decimal point and compares bytes;
  // only the character classification follows the user's setting.
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_CTYPE, ctype_c_.c_str());
  std::locale::global(std::locale::classic());
  std::error_code ec;
  if (!carpeta.empty()) std::filesystem::current_path(carpeta, ec);
  puesto_ = true;
}

void environment::reset() {
  if (!puesto_) return;
  QLocale::setDefault(locale_qt_);
  if (traductor_) {
    if (QCoreApplication::instance()) QCoreApplication::removeTranslator(traductor_.get());
    traductor_.reset();
  }
  std::locale::global(locale_cpp_);
  std::setlocale(LC_ALL, locale_c_.c_str());
  std::error_code ec;
  if (!carpeta_.empty()) std::filesystem::current_path(carpeta_, ec);
  puesto_ = false;
}

}  // namespace quelvara
