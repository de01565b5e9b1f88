import QtQuick
import Sorvane

// The root of every screen. It fills the runner's window.
SorvaneApp {
}
