pragma Singleton
import QtQml
import Sorvane

// The one way a view picks its text. A binding that calls pick() reads isEn here, so it is evaluated
// again when the language changes (a call into C++ alone would leave it on the old language).
QtObject {
    readonly property bool isEn: ShellLanguageCore.isEn

    function pick(russian: string, english: string): string { return isEn ? english : russian; }
}
