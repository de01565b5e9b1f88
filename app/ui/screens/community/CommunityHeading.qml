import QtQuick
import Sorvane

// A section heading in small capitals.
CommunityText {
    size: 12
    alpha: 0.55
    font.weight: Font.Bold
    font.letterSpacing: 1.2
}
