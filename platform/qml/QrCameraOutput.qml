import QtMultimedia

// The camera picture of the QR scanner; the scanner reads frames from its video sink.
VideoOutput {
    fillMode: VideoOutput.PreserveAspectCrop
}
