#include "core/datos/esquemas.h"

#include "core/comun/texto.h"

namespace quelvara::datos {

using tabla::C;
using tabla::D;
using tabla::Estructura;
using tabla::N;

namespace {

// Fields 1 to 12, shared by f3055 and f2929.
std::vector<tabla::Campo> cabeza_formulario() {
  return {C("formula", 4), C("refer", 6),    C("moneda", 1), C("situacion", 1), C("instrumen", 1), C("nroiden", 11),
          C("nombre", 50), C("dlcalle", 50), C("dlnro", 5),  C("dllocal", 25),  C("dlprov", 2),    C("dlcp", 8)};
}

std::vector<tabla::Campo> campos_f3055() {
  auto c = cabeza_formulario();
  for (auto f :
       {C("nroinst", 10), C("foliopat", 10), C("registro", 10), C("locpcia", 25), C("folioreal", 10), C("feconst", 8),
        C("peramort", 10), C("vencto", 8), C("importe", 11), C("ptasa", 5), C("tipotasa", 10), C("totcuotas", 3),
        C("cuotacanc", 3), C("obs", 20), C("id_ff", 11), C("tipo_ff", 1), C("impafor", 11)})
    c.push_back(f);
  return c;
}

std::vector<tabla::Campo> campos_f2929() {
  auto c = cabeza_formulario();
  for (auto f : {C("vencto", 8), C("importe", 11), C("ptasa", 5), C("tipotasa", 10), C("totcuotas", 3),
                 C("cuotacanc", 3), C("obs", 20), C("impafor", 11)})
    c.push_back(f);
  return c;
}

std::vector<tabla::Campo> campos_f9999() {
  return {C("formula", 4),  C("refer", 6),  C("instrumen", 1), C("moneda", 1),
          C("importe", 11), C("nrosec", 2), C("desc", 250)};
}

std::vector<tabla::Campo> sin_impafor(std::vector<tabla::Campo> c) {
  if (!c.empty() && c.back().nombre == "impafor") c.pop_back();
  return c;
}

// A presentation table: entity code and period, the form's fields, version.
std::vector<tabla::Campo> presentacion(const std::vector<tabla::Campo>& medio) {
  std::vector<tabla::Campo> c = {C("CODENT", 5), C("REDDES", 8), C("REDHAS", 8)};
  for (const auto& f : medio) {
    tabla::Campo g = f;
    g.nombre = texto::mayusculas(g.nombre);
    c.push_back(g);
  }
  c.push_back(C("VERSION", 10));
  return c;
}

}  // namespace

const Estructura& esquema_estado() {
  static const Estructura e{{C("clave", 6), C("codent", 5), C("noment", 50), C("reddes", 8), C("redhas", 8)}, {}};
  return e;
}

const Estructura& esquema_errores() {
  static const Estructura e{{N("e_error", 4), C("e_msg", 80), C("e_linea", 80), N("e_linno", 6), C("e_pgm", 50),
                             D("e_fec"), C("e_hora", 11)},
                            {}};
  return e;
}

const Estructura& esquema_berror() {
  static const Estructura e{{C("archivo", 10), N("nroreg", 8), N("nrocampo", 3), C("mensaje", 100)},
                            {{"arc", "archivo+STR(nroreg,8)+STR(nrocampo,3)"}}};
  return e;
}

const Estructura& esquema_f3055() {
  static const Estructura e{campos_f3055(),
                            {{"VTOREF", "ALLTRIM(vencto)+refer"},
                             {"idenref", "nroiden+refer"},
                             {"refer", "refer"},
                             {"refmonsiti", "refer+moneda+situacion+instrumen"}}};
  return e;
}

const Estructura& esquema_f2929() {
  static const Estructura e{campos_f2929(),
                            {{"VTOREF", "vencto+refer"},
                             {"idenref", "nroiden+refer"},
                             {"refer", "refer"},
                             {"refmonsit", "refer+moneda+situacion"}}};
  return e;
}

const Estructura& esquema_f9999() {
  static const Estructura e{campos_f9999(), {{"refsec", "refer+moneda+nrosec"}, {"refasismon", "refer+moneda"}}};
  return e;
}

const Estructura& esquema_provincias() {
  static const Estructura e{{C("codprov", 2), C("descprov", 50)}, {{"codigo", "codprov"}}};
  return e;
}

const Estructura& esquema_aforo() {
  static const Estructura e{{C("cformula", 4), C("cinstrumen", 1), C("cdescri", 100), N("naforo", 11, 2)}, {}};
  return e;
}

namespace {

// Batch work tables: the stored fields less impafor, with the scan tag.
const Estructura& trabajo_2929() {
  static const Estructura e{sin_impafor(campos_f2929()), {{"refmonsit", "refer+moneda+situacion"}}};
  return e;
}
const Estructura& trabajo_3055() {
  static const Estructura e{sin_impafor(campos_f3055()), {{"refmonsiti", "refer+moneda+situacion+instrumen"}}};
  return e;
}
const Estructura& trabajo_9999() {
  static const Estructura e{campos_f9999(), {{"refsec", "refer+moneda+nrosec"}}};
  return e;
}

// Presentation tables. Form 2929 carries blank trust fields, so that its
// lines share the positions of Form 3055's from the amount on.
const Estructura& present_2929() {
  static const Estructura e{[] {
                              auto c = sin_impafor(campos_f2929());
                              c.push_back(C("id_ff", 11));
                              c.push_back(C("tipo_ff", 1));
                              c.push_back(C("impafor", 11));
                              return presentacion(c);
                            }(),
                            {}};
  return e;
}
const Estructura& present_3055() {
  static const Estructura e{presentacion(campos_f3055()), {}};
  return e;
}
const Estructura& present_9999() {
  static const Estructura e{presentacion(campos_f9999()), {}};
  return e;
}

// What differs between the forms, one row each.
const Formulario kFormularios[] = {
    {Formula::F2929, "2929", "f2929", "c_f2929", "p2929", "refmonsit", "refer", "refmonsit", 19, 224, 278, 236, 279,
     esquema_f2929, trabajo_2929, present_2929},
    {Formula::F3055, "3055", "f3055", "c_f3055", "p3055", "refmonsiti", "refer", "refmonsiti", 28, 319, 361, 331, 362,
     esquema_f3055, trabajo_3055, present_3055},
    {Formula::F9999, "9999", "f9999", "c_f9999", "p9999", "refsec", "refsec", "refsec", 7, 275, 306, 276, 307,
     esquema_f9999, trabajo_9999, present_9999},
};

const Formulario* const kOrden[] = {&kFormularios[0], &kFormularios[1], &kFormularios[2]};

}  // namespace

const Formulario& formulario(Formula f) {
  switch (f) {
    case Formula::F2929: return kFormularios[0];
    case Formula::F3055: return kFormularios[1];
    case Formula::F9999: break;
  }
  return kFormularios[2];
}

const Formulario* const* formularios() { return kOrden; }

}  // namespace quelvara::datos
