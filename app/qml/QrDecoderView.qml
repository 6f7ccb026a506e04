import QtQuick

// The QR scanner's screen: the camera picture behind a frame to hold the code in, or a notice
// when the machine has no camera; the album over it while the album is shown.
Rectangle {
    id: screen
    property bool hasCamera: false
    property string picture: ""
    property QtObject album

    color: "black"

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        cache: false
        source: screen.picture
    }

    Rectangle {
        id: scanFrame
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.65
        height: width
        color: "transparent"
        border.color: "#21d05b"
        border.width: 2
    }

    // On a dark backing, so that it reads on a bright picture.
    Rectangle {
        anchors { fill: hint; leftMargin: -10; rightMargin: -10; topMargin: -5; bottomMargin: -5 }
        radius: 6
        color: "#99000000"
    }

    Text {
        id: hint
        objectName: "qrHint"
        anchors.top: scanFrame.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 60)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "white"
        text: screen.hasCamera ? "将二维码放入框内，即可自动扫描"
                               : "没有可用的摄像头，请点击“相册”选择二维码图片"
    }

    QrDecoderAlbumView {
        objectName: "album"
        anchors.fill: parent
        album: screen.album
        visible: screen.album !== null && screen.album.shown
    }
}
