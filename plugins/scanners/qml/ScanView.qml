import QtQuick

// The scan view's screen: the camera picture, a 30 % black mask around the scan frame with its
// corner marks and moving scan line, the hint, and the back and flashlight buttons. Every place
// comes from the controller's layout. Marks and labels carry a dark outline, so that they show on
// a bright picture as on a dark one.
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

    // The mask: one border wide enough to reach past every edge of the screen, its hole the frame.
    Rectangle {
        readonly property real reach: Math.max(screen.width, screen.height)
        x: screen.frameRect.x - reach
        y: screen.frameRect.y - reach
        width: screen.frameRect.width + 2 * reach
        height: screen.frameRect.height + 2 * reach
        color: "transparent"
        border.width: reach
        border.color: Qt.rgba(0, 0, 0, 0.3)
    }

    Item {
        id: frame
        objectName: "scanFrame"
        x: screen.frameRect.x; y: screen.frameRect.y; width: screen.frameRect.width; height: screen.frameRect.height
        clip: true

        OutlinedImage { objectName: "ScanQR1"; source: screen.images.ScanQR1 || ""; anchors { left: parent.left; top: parent.top } }
        OutlinedImage { objectName: "ScanQR2"; source: screen.images.ScanQR2 || ""; anchors { right: parent.right; top: parent.top } }
        OutlinedImage { objectName: "ScanQR3"; source: screen.images.ScanQR3 || ""; anchors { left: parent.left; bottom: parent.bottom } }
        OutlinedImage { objectName: "ScanQR4"; source: screen.images.ScanQR4 || ""; anchors { right: parent.right; bottom: parent.bottom } }

        Image {
            id: scanLine
            objectName: "QRCodeScanLine"
            source: screen.images.QRCodeScanLine || ""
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
        x: screen.hintRect.x; y: screen.hintRect.y; width: screen.hintRect.width; height: screen.hintRect.height
        text: screen.hint
        color: "#f0f0f0"
        style: Text.Raised
        styleColor: "#a0000000"
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    OutlinedImage {
        objectName: "Down"
        Accessible.role: Accessible.Button
        Accessible.name: "返回"
        source: screen.images.Down || ""
        x: screen.backButtonRect.x; y: screen.backButtonRect.y; width: screen.backButtonRect.width; height: screen.backButtonRect.height
        MouseArea { anchors.fill: parent; onClicked: screen.backTapped() }
    }
    Text {
        objectName: "backLabel"
        x: screen.backLabelRect.x; y: screen.backLabelRect.y; width: screen.backLabelRect.width; height: screen.backLabelRect.height
        text: "返回"
        color: "white"
        style: Text.Raised
        styleColor: "#a0000000"
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    OutlinedImage {
        objectName: "flashlightButton"
        Accessible.role: Accessible.Button
        Accessible.name: "手电筒"
        source: screen.torchOn ? (screen.images.Flashlight_H || "") : (screen.images.Flashlight_N || "")
        x: screen.torchButtonRect.x; y: screen.torchButtonRect.y; width: screen.torchButtonRect.width; height: screen.torchButtonRect.height
        MouseArea { anchors.fill: parent; onClicked: screen.torchTapped() }
    }
    Text {
        objectName: "torchLabel"
        x: screen.torchLabelRect.x; y: screen.torchLabelRect.y; width: screen.torchLabelRect.width; height: screen.torchLabelRect.height
        text: "手电筒"
        color: screen.torchOn ? Qt.rgba(0.52, 0.92, 0, 1) : "white"
        style: Text.Raised
        styleColor: "#a0000000"
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
