import QtQuick

// The progress overlay: a transparent cover with a rounded dark box. Every rectangle comes from the
// C++ layout; a null rectangle means the element is absent.
Item {
    id: overlay
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label
    property bool shown: false
    property bool blocking: true
    property string label
    property string details
    property rect boxRect
    property rect spinnerRect
    property rect labelRect
    property rect detailsRect
    property int labelFontSize: 16
    property int detailsFontSize: 12
    property int fadeMs: 300
    signal fadedIn()
    signal fadedOut()

    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation {
            duration: overlay.fadeMs
            onRunningChanged: if (!running) overlay.shown ? overlay.fadedIn() : overlay.fadedOut()
        }
    }

    // Catches taps, wheel and touch on the page while blocking; absent otherwise, so they pass through.
    MouseArea {
        objectName: "overlayBlocker"
        anchors.fill: parent
        enabled: overlay.blocking
        acceptedButtons: Qt.AllButtons
        hoverEnabled: enabled
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }
    MultiPointTouchArea {
        anchors.fill: parent
        enabled: overlay.blocking
        mouseEnabled: false
    }

    Rectangle {
        objectName: "overlayBox"
        x: overlay.boxRect.x; y: overlay.boxRect.y
        width: overlay.boxRect.width; height: overlay.boxRect.height
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.8)
    }

    Item {
        id: spinner
        objectName: "overlaySpinner"
        visible: overlay.spinnerRect.width > 0
        x: overlay.spinnerRect.x; y: overlay.spinnerRect.y
        width: overlay.spinnerRect.width; height: overlay.spinnerRect.height
        property int step: 0
        Timer { interval: 83; repeat: true; running: spinner.visible && overlay.visible; onTriggered: spinner.step = (spinner.step + 1) % 12 }
        Repeater {
            model: 12
            Rectangle {
                width: spinner.width * 0.1; height: spinner.height * 0.28; radius: width / 2
                color: "white"
                opacity: 0.25 + 0.75 * (((12 + index - spinner.step) % 12) / 11)
                x: (spinner.width - width) / 2; y: 0
                transform: Rotation { origin.x: width / 2; origin.y: spinner.height / 2; angle: index * 30 }
            }
        }
    }

    Text {
        objectName: "overlayLabel"
        visible: overlay.labelRect.width > 0
        x: overlay.labelRect.x; y: overlay.labelRect.y
        width: overlay.labelRect.width; height: overlay.labelRect.height
        text: overlay.label
        color: "white"
        font.bold: true
        font.pixelSize: overlay.labelFontSize
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
    }

    Text {
        objectName: "overlayDetails"
        visible: overlay.detailsRect.width > 0
        x: overlay.detailsRect.x; y: overlay.detailsRect.y
        width: overlay.detailsRect.width; height: overlay.detailsRect.height
        text: overlay.details
        color: "white"
        font.bold: true
        font.pixelSize: overlay.detailsFontSize
        wrapMode: Text.Wrap
        clip: true
        horizontalAlignment: Text.AlignHCenter
    }
}
