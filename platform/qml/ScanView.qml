import QtQuick

// The scan view's screen: the camera picture, a 30 % black mask around the scan frame with its
// corner marks and moving scan line, the hint, and the back and flashlight buttons. Every place
// comes from the controller's layout.
Rectangle {
    id: screen
    property var images: ({})
    property string hint: ""
    property int scanLineMs: 3000
    property string picture: ""
    property bool torchOn: false
    property rect frameRect
    property rect hintRect
    property rect backButtonRect
    property rect backLabelRect
    property rect torchButtonRect
    property rect torchLabelRect
    signal backTapped()
    signal torchTapped()

    color: "black"

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        cache: false
        smooth: true
        source: screen.picture
    }

    // The mask: four bands around the frame.
    Rectangle { color: Qt.rgba(0, 0, 0, 0.3); x: 0; y: 0; width: screen.width; height: frameRect.y }
    Rectangle {
        color: Qt.rgba(0, 0, 0, 0.3)
        x: 0; y: frameRect.y + frameRect.height
        width: screen.width; height: screen.height - y
    }
    Rectangle { color: Qt.rgba(0, 0, 0, 0.3); x: 0; y: frameRect.y; width: frameRect.x; height: frameRect.height }
    Rectangle {
        color: Qt.rgba(0, 0, 0, 0.3)
        x: frameRect.x + frameRect.width; y: frameRect.y
        width: screen.width - x; height: frameRect.height
    }

    Item {
        id: frame
        objectName: "scanFrame"
        x: frameRect.x; y: frameRect.y; width: frameRect.width; height: frameRect.height
        clip: true

        Image { objectName: "ScanQR1"; source: images.ScanQR1 || ""; anchors { left: parent.left; top: parent.top } }
        Image { objectName: "ScanQR2"; source: images.ScanQR2 || ""; anchors { right: parent.right; top: parent.top } }
        Image { objectName: "ScanQR3"; source: images.ScanQR3 || ""; anchors { left: parent.left; bottom: parent.bottom } }
        Image { objectName: "ScanQR4"; source: images.ScanQR4 || ""; anchors { right: parent.right; bottom: parent.bottom } }

        Image {
            id: scanLine
            objectName: "QRCodeScanLine"
            source: images.QRCodeScanLine || ""
            width: frame.width
            fillMode: Image.Stretch
            NumberAnimation on y {
                from: 0
                to: Math.max(0, frame.height - scanLine.height)
                duration: screen.scanLineMs
                loops: Animation.Infinite
                running: screen.visible
            }
        }
    }

    Text {
        objectName: "scanHint"
        x: hintRect.x; y: hintRect.y; width: hintRect.width; height: hintRect.height
        text: screen.hint
        color: "#f0f0f0"
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Image {
        objectName: "Down"
        source: images.Down || ""
        x: backButtonRect.x; y: backButtonRect.y; width: backButtonRect.width; height: backButtonRect.height
        MouseArea { anchors.fill: parent; onClicked: screen.backTapped() }
    }
    Text {
        objectName: "backLabel"
        x: backLabelRect.x; y: backLabelRect.y; width: backLabelRect.width; height: backLabelRect.height
        text: "返回"
        color: "white"
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Image {
        objectName: "flashlightButton"
        source: screen.torchOn ? (images.Flashlight_H || "") : (images.Flashlight_N || "")
        x: torchButtonRect.x; y: torchButtonRect.y; width: torchButtonRect.width; height: torchButtonRect.height
        MouseArea { anchors.fill: parent; onClicked: screen.torchTapped() }
    }
    Text {
        objectName: "torchLabel"
        x: torchLabelRect.x; y: torchLabelRect.y; width: torchLabelRect.width; height: torchLabelRect.height
        text: "手电筒"
        color: screen.torchOn ? Qt.rgba(0.52, 0.92, 0, 1) : "white"
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
