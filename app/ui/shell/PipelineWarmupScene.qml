import QtQuick

// What the main window's first frame draws with, one child per material and state (see
// PipelineWarmup, which adds the painted pictures); each warm-up thread draws all of them. The
// pictures do not matter, only the pipelines: the driver compiles one per shader, blending and texture
// kind (its format, filtering, and whether its sides are powers of two).
Item {
    // Text (its glyph cache is an alpha texture of any size).
    Text { text: "Aa"; color: "white"; font.pixelSize: 14 }
    // An antialiased rounded fill with a border.
    Rectangle { width: 40; height: 40; radius: 8; color: "#20ffffff"; border.width: 1; border.color: "#30ffffff" }
    // A translucent fill without antialiasing (vertex colours).
    Rectangle { width: 40; height: 40; color: "#80ffffff" }
    // Opaque fills, plain and rounded: drawn in order with the rest, blended like them.
    Rectangle { width: 40; height: 40; color: "#202028" }
    Rectangle { width: 40; height: 40; radius: 8; color: "#202028" }
    // The same inside clipping (scissored) views.
    Item { width: 30; height: 30; clip: true; Text { text: "Aa"; color: "white"; font.pixelSize: 14 } }
    Item { width: 30; height: 30; clip: true; Rectangle { width: 40; height: 40; radius: 8; color: "#20ffffff" } }
}
