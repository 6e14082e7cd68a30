// The program's texts, whose lines end in CR LF as on Windows, as Qt shows them: in lines that
// end in LF.
#pragma once

#include <QString>

inline QString FromWide(const wchar_t* text) {
  return QString::fromWCharArray(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
