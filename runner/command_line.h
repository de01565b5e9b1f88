#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace sorvane::runner {

// Longest argument handed on, in UTF-16 units; longer ones are cut to this.
inline constexpr qsizetype kMaxArgumentUnits = 32767;

// One argument as the application receives it: the bytes decoded strictly as UTF-8 and cut to
// kMaxArgumentUnits; an argument that is not valid text, or whose cut splits a surrogate pair, is empty.
QString argumentText(QByteArrayView bytes);

// The arguments after the program path, each through argumentText.
QStringList commandLineArguments(int argc, const char* const* argv);

}  // namespace sorvane::runner
