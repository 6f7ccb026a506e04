import QtQuick
import "qrc:/lumo/core/qml"
import "qrc:/lumo/platform/views/qml"

// The document viewer's screen: a bar with the file's name and a done control, and below it what the
// C++ side loaded (kind: empty, text, image, pdf, html or unsupported).
Rectangle {
    id: screen
    property string kind: "empty"
    property string fileName
    property string text
    property var imageSources: []
    property url fileUrl
    // Where something placed in the bar begins; the title keeps left of it. Negative: nothing there.
    property real titleRightLimit: -1
    signal doneClicked()
    color: kind === "pdf" ? "#e5e5ea" : "white"

    NavigationBar {
        id: bar
        objectName: "previewNavigationBar"
        width: parent.width
        z: 1
        rightTitle: "完成"
        onRightClicked: screen.doneClicked()
    }

    Text {
        objectName: "previewTitle"
        z: 2
        readonly property bool shifted: screen.titleRightLimit >= 0
        readonly property real limit: shifted ? screen.titleRightLimit - 8 : bar.width - 80
        width: shifted ? Math.min(implicitWidth, limit - 60) : Math.min(implicitWidth, bar.width - 160)
        x: shifted ? Math.min((bar.width - width) / 2, limit - width) : (bar.width - width) / 2
        anchors.verticalCenter: bar.verticalCenter
        text: screen.fileName
        font.pixelSize: 17
        font.bold: true
        elide: Text.ElideMiddle
    }

    Item {
        id: content
        objectName: "previewContent"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true

        Flickable {
            objectName: "previewText"
            visible: screen.kind === "text"
            anchors.fill: parent
            contentHeight: textView.height
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: textView
                x: 12; y: 12
                width: content.width - 24
                text: screen.text
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 15
            }
        }

        Flickable {
            objectName: "previewPages"
            visible: screen.kind === "pdf"
            anchors.fill: parent
            contentHeight: pages.height
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: pages
                width: content.width
                spacing: 8
                topPadding: spacing
                bottomPadding: spacing
                Repeater {
                    model: screen.kind === "pdf" ? screen.imageSources : []
                    Image {
                        x: pages.spacing
                        width: pages.width - 2 * x
                        height: sourceSize.width > 0 ? sourceSize.height * width / sourceSize.width : 0
                        source: modelData
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }
                }
            }
        }

        // A picture at its own size in the middle, scaled down (smoothly) only when it is larger.
        Image {
            objectName: "previewImage"
            visible: screen.kind === "image"
            anchors.centerIn: parent
            width: Math.min(sourceSize.width, content.width)
            height: Math.min(sourceSize.height, content.height)
            source: screen.kind === "image" && screen.imageSources.length > 0 ? screen.imageSources[0] : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        // Not sized by the loader: the view sizes itself to the content at the window's zoom.
        Loader {
            active: screen.kind === "html"
            sourceComponent: SharpWebView { area: content; url: screen.fileUrl }
        }

        Column {
            objectName: "previewUnsupported"
            visible: screen.kind === "unsupported"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Text {
                width: parent.width
                text: screen.fileName
                font.pixelSize: 17; font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
            }
            Text {
                width: parent.width
                text: "This file cannot be displayed."
                color: "#8e8e93"
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
