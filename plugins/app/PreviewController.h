#pragma once

#include "platform/views/ViewController.h"
#include "plugins/app/DocumentPreview.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>

#include <optional>

// The document viewer: one local file full screen below a navigation bar whose done control closes
// it. A data source names the file (or none, for an empty preview) each time the viewer loads or
// reloads its item.
class PreviewController : public ViewController {
    Q_OBJECT
public:
    class DataSource {
    public:
        virtual ~DataSource() = default;
        virtual int numberOfPreviewItems(PreviewController *controller) = 0;
        // The file to show, or nothing for an empty preview.
        virtual std::optional<QString> previewItemAt(PreviewController *controller, int index) = 0;
        // What to show when there is no item, if anything: text read as well as it could be.
        virtual std::optional<DocumentPreview> previewWithoutItem(PreviewController *) {
            return std::nullopt;
        }
    };

    static std::shared_ptr<PreviewController> create() { return ViewController::create<PreviewController>(); }
    ~PreviewController() override;

    DataSource *dataSource() const { return dataSource_; }
    void setDataSource(DataSource *source) { dataSource_ = source; }

    // Asks the data source for the item again and shows it.
    void reloadData();
    const DocumentPreview &preview() const { return preview_; }

    // The bar along the top, where a subclass may add buttons; null before the view is loaded.
    QQuickItem *navigationBar() const;
    // Keeps the title left of x in the bar, for a control placed there.
    void setTitleRightLimit(qreal x);
    // Closes the viewer, as its done control does.
    void done();

protected:
    PreviewController() = default;
    friend class ViewController;
    QQuickItem *createView() override;
    void viewDidLoad() override;

private slots:
    void doneClicked() { done(); }

private:
    void show(const DocumentPreview &preview);
    void releaseImages();

    DataSource *dataSource_ = nullptr;
    DocumentPreview preview_;
    QPointer<QQuickItem> screen_;
    QStringList imageSources_;
};
