#pragma once

#include "core/lyrics/algorithms/user_lyrics_parser.h"

#include <QString>

namespace sorvane::test {

// An XML tree as text, what the quick reader and the general one must agree on. `parentsRight` turns
// false where a child does not name its node as its parent.
inline QString xmlTreeText(const LyricsXmlNode& node, bool& parentsRight) {
    QString out = QString::number(int(node.kind));
    out += node.name;
    out += QLatin1Char('[');
    for (const auto& [key, value] : node.attributes) {
        out += key;
        out += QLatin1Char('=');
        out += value;
        out += QLatin1Char(';');
    }
    out += QLatin1Char(']');
    out += node.text;
    out += QLatin1Char('{');
    for (const auto* child : node.children) {
        if (child->parent != &node) parentsRight = false;
        out += xmlTreeText(*child, parentsRight);
    }
    return out + QLatin1Char('}');
}

}  // namespace sorvane::test
