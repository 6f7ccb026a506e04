import QtQuick
import Lumo.Views

// The album of the QR decoder screen: the folder with a way up, the column titles, the rows of the
// folder's sub-folders and pictures, and cancel and open along the bottom. Every place of a row
// comes from the album's row layout; a click selects a row, a double-click opens it.
Rectangle {
    id: view
    property QtObject album
    readonly property var rowLayout: album ? album.rowLayout(width) : null
    readonly property bool hasRows: rows.count > 0

    color: "white"

    Rectangle {
        id: folderBar
        objectName: "albumFolderBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44
        color: "#f7f7f7"
        Text {
            id: upButton
            objectName: "albumUp"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: "上一级"
            font.pixelSize: 15
            color: !view.album || !view.album.canGoUp ? "#b0b0b0" : upArea.pressed ? "#80007aff" : "#007aff"
            MouseArea {
                id: upArea
                anchors { fill: parent; margins: -8 }
                enabled: view.album && view.album.canGoUp
                onClicked: view.album.goUp()
            }
        }
        Text {
            objectName: "albumFolder"
            anchors { left: upButton.right; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: view.album ? view.album.folder : ""
            font.pixelSize: 13
            color: "#555555"
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignRight
        }
    }

    Rectangle {
        id: columnTitles
        objectName: "albumColumnTitles"
        anchors { left: parent.left; right: parent.right; top: folderBar.bottom }
        height: 28
        color: "#efeff4"
        Text {
            x: view.rowLayout ? view.rowLayout.name.x : 0; width: view.rowLayout ? view.rowLayout.name.width : 0
            anchors.verticalCenter: parent.verticalCenter
            text: "名称"; font.pixelSize: 12; color: "#6d6d72"; elide: Text.ElideRight
        }
        Text {
            visible: width > 0
            x: view.rowLayout ? view.rowLayout.size.x : 0; width: view.rowLayout ? view.rowLayout.size.width : 0
            anchors.verticalCenter: parent.verticalCenter
            text: "大小"; font.pixelSize: 12; color: "#6d6d72"; elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
        }
        Text {
            x: view.rowLayout ? view.rowLayout.date.x : 0; width: view.rowLayout ? view.rowLayout.date.width : 0
            anchors.verticalCenter: parent.verticalCenter
            text: "修改日期"; font.pixelSize: 12; color: "#6d6d72"; elide: Text.ElideRight
        }
    }

    ListView {
        id: rows
        objectName: "albumRows"
        anchors { left: parent.left; right: parent.right; top: columnTitles.bottom; bottom: buttonBar.top }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: view.album

        delegate: Item {
            id: row
            objectName: "albumRow"
            required property int index
            required property string name
            required property bool isFolder
            required property string sizeText
            required property string dateText
            width: rows.width
            height: view.rowLayout ? view.rowLayout.rowHeight : 44

            Rectangle {
                anchors.fill: parent
                color: view.album && view.album.selectedRow === row.index ? "#cfe3ff" : "white"
            }
            // A folder: a tab over a body; a picture: a framed sky over a hill.
            Item {
                x: view.rowLayout.icon.x; width: view.rowLayout.icon.width; height: width
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { visible: row.isFolder; x: 0; y: 1; width: 8; height: 4; radius: 1; color: "#f2b630" }
                Rectangle { visible: row.isFolder; x: 0; y: 3; width: parent.width; height: parent.height - 4; radius: 2; color: "#f7c948" }
                Rectangle {
                    visible: !row.isFolder; anchors.fill: parent; anchors.margins: 1
                    color: "#dbeeff"; border.color: "#7a9cc6"; border.width: 1; radius: 2
                    Rectangle { x: 3; y: parent.height - 7; width: parent.width - 6; height: 4; color: "#6bb36b" }
                }
            }
            Text {
                objectName: "albumName"
                x: view.rowLayout.name.x; width: view.rowLayout.name.width
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                font.pixelSize: view.rowLayout.textPixelSize
                // Names that share a long beginning still tell themselves apart by their ends.
                elide: Text.ElideMiddle
            }
            Text {
                objectName: "albumSize"
                visible: width > 0
                x: view.rowLayout.size.x; width: view.rowLayout.size.width
                anchors.verticalCenter: parent.verticalCenter
                text: row.sizeText
                font.pixelSize: view.rowLayout.textPixelSize
                color: "#6d6d72"
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
            Text {
                objectName: "albumDate"
                x: view.rowLayout.date.x; width: view.rowLayout.date.width
                anchors.verticalCenter: parent.verticalCenter
                text: row.dateText
                font.pixelSize: view.rowLayout.textPixelSize
                color: "#6d6d72"
                elide: Text.ElideRight
            }
            Rectangle { anchors.bottom: parent.bottom; x: view.rowLayout.name.x; width: parent.width - x; height: ScreenScale.hairline; color: "#e5e5ea" }
            MouseArea {
                anchors.fill: parent
                onClicked: view.album.selectedRow = row.index
                onDoubleClicked: view.album.openRow(row.index)
            }
        }

        Connections {
            target: view.album
            function onFolderChanged() { rows.positionViewAtBeginning() }
        }
    }

    Text {
        objectName: "albumEmpty"
        visible: !view.hasRows
        anchors.centerIn: rows
        text: "此文件夹中没有图片"
        font.pixelSize: 15
        color: "#8e8e93"
    }

    Rectangle {
        id: buttonBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 44
        color: "#f7f7f7"
        Rectangle { anchors.top: parent.top; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
        Text {
            objectName: "albumCancel"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: "取消"
            font.pixelSize: 17
            color: cancelArea.pressed ? "#80007aff" : "#007aff"
            MouseArea { id: cancelArea; anchors { fill: parent; margins: -8 } onClicked: view.album.close() }
        }
        Text {
            objectName: "albumOpen"
            readonly property bool usable: view.album && view.album.selectedRow >= 0
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: "打开"
            font.pixelSize: 17
            font.bold: true
            color: !usable ? "#b0b0b0" : openArea.pressed ? "#80007aff" : "#007aff"
            MouseArea { id: openArea; anchors { fill: parent; margins: -8 } enabled: parent.usable; onClicked: view.album.openSelected() }
        }
    }
}
