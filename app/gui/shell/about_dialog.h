#pragma once
// The product information box (dialog 100): the program's title with its version, the
// connected device's line and a link button that opens the maker's product page with
// the program's and the device's identity in its query.

#include <QDialog>
#include <QString>
#include <QUrl>

#include "core/control/product_information.h"

namespace norvi {

/// The link button's text: captionText with exactly one scheme ("http://" unless it
/// names http or https itself).
QString ProductLinkText(const std::string& site);
/// The product page: scheme and host (and path) of the site, then "/product/info.php"
/// with md, v1, v2, type, name and mac percent-encoded in its query. An invalid QUrl
/// when the site is not an http(s) address with a host.
QUrl ProductPageUrl(const ProductLinkValues& values);

class CAboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    /// Button 1027: opens the product page when its address is a valid http(s) URL.
    void OpenProductPage();
};

}  // namespace norvi
