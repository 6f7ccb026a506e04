import QtQuick
import QtQuick.Dialogs

// The QR scanner's screen: the camera picture behind a frame to hold the code in, or a notice
// when the machine has no camera; the album's file dialog.
Rectangle {
    id: screen
    property bool hasCamera: false
    property string picture: ""
    property url pictureFolder
    signal pictureChosen(url file)

    function openPictureDialog() { pictureDialog.open() }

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

    Text {
        objectName: "qrHint"
        anchors.top: scanFrame.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "white"
        text: screen.hasCamera ? "将二维码放入框内，即可自动扫描"
                               : "没有可用的摄像头，请点击“相册”选择二维码图片"
    }

    // Drawn by Qt Quick inside the simulated screen. The screen is made before it is put in the
    // window, so the window is named here: a dialog without one shows nothing.
    FileDialog {
        id: pictureDialog
        objectName: "pictureDialog"
        title: "相册"
        options: FileDialog.DontUseNativeDialog
        parentWindow: screen.Window.window
        currentFolder: screen.pictureFolder
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"]
        onAccepted: screen.pictureChosen(selectedFile)
    }
}
