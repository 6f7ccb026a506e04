#pragma once

#include "platform/views/ActionSheet.h"
#include "plugins/app/PreviewController.h"
#include "plugins/app/QLViewControllerDelegate.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// The document preview opened for a page. A file with the "txt" extension (in any case) gets the
// "编码" button: the user picks the encoding to read it in, and the preview shows a copy of the text
// re-encoded as UTF-16 (little-endian, with byte-order mark) in the home's tmp/ folder under the same
// name. Copies outlive the preview, so a later opening of any text file of that name shows the copy
// until a new choice is made. A text file that itself lies in tmp/ keeps its content: its copy gets
// a name of its own.
class QLViewController : public PreviewController,
                         public PreviewController::DataSource,
                         public QLViewControllerDelegate {
    Q_OBJECT
public:
    static std::shared_ptr<QLViewController> create() { return ViewController::create<QLViewController>(); }

    QUrl qlFileUrl() const { return qlFileUrl_; }
    void setQlFileUrl(const QUrl &url) { qlFileUrl_ = url; }
    bool isTextFile() const { return isTextFile_; }
    quint64 stringEncoding() const { return stringEncoding_; }
    QLViewControllerDelegate *qlViewControllerDelegate() const { return delegate_; }
    void setQlViewControllerDelegate(QLViewControllerDelegate *delegate) { delegate_ = delegate; }

    // Where the converted copy of the file goes.
    QString copyPath() const;
    // The encoding button once added to the bar; null otherwise.
    QQuickItem *encodingButton() const { return encodingButton_; }
    ActionSheet *choiceSheet() const { return choiceSheet_; }

    int numberOfPreviewItems(PreviewController *controller) override;
    std::optional<QString> previewItemAt(PreviewController *controller, int index) override;
    std::optional<DocumentPreview> previewWithoutItem(PreviewController *controller) override;
    void choiceCFStringEncoding(QLViewController *controller, quint64 stringEncoding) override;

public slots:
    // Opens the choice sheet of encodings.
    void encodeingChangeClicked();
    // The choice sheet's answer: 0 to 5 an encoding, anything else cancels.
    void choiceMade(int index);

protected:
    QLViewController() = default;
    friend class ViewController;
    void viewDidLoad() override;

private:
    void addEncodingButton();
    std::optional<QString> convertedCopy(const QString &source);
    void logOriginal(const QString &source);

    QUrl qlFileUrl_;
    bool isTextFile_ = false;
    QLViewControllerDelegate *delegate_ = nullptr;
    quint64 stringEncoding_ = 0;
    // The file's text with undecodable bytes replaced, when the chosen encoding did not fit it.
    std::optional<DocumentPreview> undecodable_;
    QPointer<QQuickItem> encodingButton_;
    QPointer<ActionSheet> choiceSheet_;
};
