import QtQuick

// The QR reader's screen: the camera picture above the cancel button, a white dashed square to
// hold the code in, and the camera switch at the top right when there is a front camera. The
// square and the switch are outlined in dark, so that they show on a bright picture.
Rectangle {
    id: screen
    property string cancelTitle: "取消"
    property bool hasFrontCamera: false
    property string picture: ""
    signal cancelTapped()
    signal switchTapped()

    color: "black"

    Item {
        id: pictureArea
        objectName: "qrReaderPicture"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: cancelButton.top }
        clip: true

        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            cache: false
            source: screen.picture
        }

        Item {
            id: square
            objectName: "qrReaderSquare"
            readonly property real side: Math.max(0, Math.min(pictureArea.width, pictureArea.height) - 100)
            width: side
            height: side
            x: (pictureArea.width - side) / 2
            y: (pictureArea.height - side) / 2 + 15

            // The white dashes over dark ones a point wider on each side: seen on any picture.
            Canvas {
                readonly property real reach: 1
                anchors.fill: parent
                anchors.margins: -reach
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.translate(reach, reach)
                    var w = square.width
                    var h = square.height
                    // Dash lengths count in line widths: 7 points of line, 7 of gap.
                    ctx.strokeStyle = Qt.rgba(0, 0, 0, 0.6)
                    ctx.lineWidth = 5
                    ctx.setLineDash([7 / 5, 7 / 5])
                    ctx.beginPath()
                    ctx.roundedRect(1.5, 1.5, w - 3, h - 3, 5, 5)
                    ctx.stroke()
                    ctx.strokeStyle = "white"
                    ctx.lineWidth = 3
                    ctx.setLineDash([7 / 3, 7 / 3])
                    ctx.beginPath()
                    ctx.roundedRect(1.5, 1.5, w - 3, h - 3, 5, 5)
                    ctx.stroke()
                }
                onWidthChanged: requestPaint()
            }
        }
    }

    Rectangle {
        id: cancelButton
        objectName: "qrReaderCancel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 20; rightMargin: 20 }
        height: 40
        color: "transparent"
        Text {
            anchors.centerIn: parent
            text: screen.cancelTitle
            font.pixelSize: 17
            color: cancelArea.pressed ? "gray" : "white"
        }
        MouseArea { id: cancelArea; anchors.fill: parent; onClicked: screen.cancelTapped() }
    }

    Item {
        objectName: "qrReaderSwitch"
        visible: screen.hasFrontCamera
        anchors { top: parent.top; right: parent.right }
        width: 70
        height: 50
        Canvas {
            readonly property bool pressed: switchArea.pressed
            anchors.centerIn: parent
            width: 38
            height: 30
            onPressedChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.translate(2, 2)
                // The white strokes over dark ones twice as wide: seen on any picture.
                var strokes = [[Qt.rgba(0, 0, 0, 0.6), 4], [switchArea.pressed ? "gray" : "white", 2]]
                for (var i = 0; i < strokes.length; ++i) {
                    ctx.strokeStyle = strokes[i][0]
                    ctx.lineWidth = strokes[i][1]
                    ctx.beginPath()
                    ctx.roundedRect(1, 5, 32, 20, 4, 4)
                    ctx.moveTo(11, 5); ctx.lineTo(13, 1); ctx.lineTo(21, 1); ctx.lineTo(23, 5)
                    ctx.stroke()
                    ctx.beginPath()
                    ctx.arc(17, 15, 6, 0.3, Math.PI * 1.2)
                    ctx.stroke()
                    ctx.beginPath()
                    ctx.arc(17, 15, 6, Math.PI * 1.3, Math.PI * 2.2)
                    ctx.stroke()
                }
            }
        }
        MouseArea { id: switchArea; anchors.fill: parent; onClicked: screen.switchTapped() }
    }
}
