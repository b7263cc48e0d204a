// Typing and picking as the user does, for the tests that drive the entry
// screens with the keyboard.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QTest>
#include <string>

#include "ui/fact.h"
#include "ui/fact2929.h"

namespace quelvara::prueba {

// Into the box as the user does: focus (which selects it all), then the keys.
inline void teclear(QWidget* caja, const QString& t) {
  caja->clearFocus();
  caja->setFocus();
  QApplication::processEvents();
  for (QChar c : t) QTest::sendKeyEvent(QTest::Click, caja, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Picks the row of a list whose value is `valor` with the keyboard.
inline void elegir(QComboBox* c, const QString& valor) {
  c->setFocus();
  const int destino = c->findData(valor);
  ASSERT_GE(destino, 0) << valor.toStdString();
  if (c->currentIndex() < 0) QTest::keyClick(c, Qt::Key_Down);
  for (int i = 0; i < c->count() && c->currentIndex() != destino; ++i)
    QTest::keyClick(c, c->currentIndex() < destino ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(c->currentIndex(), destino) << "la lista no responde al teclado";
}

// The identification and address of a debtor, typed on a Form 2929 or 3055 screen.
inline void identificar(fact& f, const std::string& cuit) {
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  teclear(f.txt_nombre, QString::fromUtf8("juan peña"));
  teclear(f.txt_dlcalle, "san martin");
  teclear(f.txt_dlnro, "123");
  teclear(f.txt_dlcp, "c1043aaz");
  teclear(f.txt_dllocal, "caba");
  elegir(f.cbo_prov, "01");
}

// A whole Form 2929 record of instrument G, typed on a screen ready for it.
inline void tipear_2929(fact2929& f, const std::string& cuit, const QString& refer, const QString& importe) {
  identificar(f, cuit);
  elegir(f.cbo_instrumento, "G");
  teclear(f.txt_refer_, refer);
  teclear(f.txt_vencto, "15012027");
  teclear(f.txt_importe_, importe);
  teclear(f.txt_ptasa, "12,5");
  teclear(f.txt_tipotasa, "fija");
  teclear(f.txt_totcuotas, "36");
  teclear(f.txt_cuotacanc, "3");
}

}  // namespace quelvara::prueba
