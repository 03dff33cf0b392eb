/*
 * Builds the product information box and the web address its link button opens. The button shows
 * the text from ProductLinkText, while a click runs OpenProductPage, which asks ProductLink()
 * again and passes the result through ProductPageUrl. A site that cannot give an http or https
 * address with a host yields an empty QUrl, and the click then does nothing.
 */
#include "gui/shell/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

#include "core/lang/text_encoding.h"
#include "core/state/desktop_services.h"
#include "core/state/program_globals.h"
#include "gui/res/artwork.h"
#include "gui/shell/main_frame.h"

namespace norvi {
namespace {

// 230 x 103 dialog units of the 8-point font.
constexpr int kWidth = 230 * 6 / 4, kHeight = 103 * 13 / 8;
constexpr int kIconSide = 32;
constexpr char kProductPage[] = "/product/info.php";

QString fromText(const std::string& bytes) { return QString::fromStdString(textToUtf8(bytes.c_str())); }

bool hasWebScheme(const QString& site) {
    return site.startsWith("http://", Qt::CaseInsensitive) || site.startsWith("https://", Qt::CaseInsensitive);
}

}  // namespace

QString ProductLinkText(const std::string& site) {
    const QString text = fromText(site);
    return hasWebScheme(text) ? text : QStringLiteral("http://") + text;
}

QUrl ProductPageUrl(const ProductLinkValues& v) {
    // A site naming another scheme ("ftp://...") must not become the host of an http link.
    const QString site = fromText(v.site);
    if (!hasWebScheme(site) && site.contains("://")) return {};
    QUrl url(ProductLinkText(v.site), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A site with a query of its own is refused because setQuery below would replace it.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return {};
    // kProductPage starts with a slash, so trailing ones are cut first: "/shop//" becomes
    // "/shop/product/info.php", and a bare "/" becomes "/product/info.php".
    QString path = url.path();
    while (path.endsWith('/')) path.chop(1);
    url.setPath(path + kProductPage);
    // Each value is percent-encoded whole, so that "&", "#", "=", "+" and blanks in a
    // device's name stay inside their own value.
    QUrlQuery query;
    const auto add = [&](const char* key, const QString& value) {
        query.addQueryItem(QString::fromLatin1(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("md", fromText(v.model));
    add("v1", QString::number(v.programVersion));
    add("v2", QString::number(v.linkVersion));
    add("type", QString::number(v.deviceType));
    add("name", fromText(v.name));
    add("mac", fromText(v.mac));
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle(QStringLiteral("Product Information"));
    // 345 x 167 pixels: 230 * 6 / 4, and 103 * 13 / 8 rounded down from 167.375.
    setFixedSize(kWidth, kHeight);
    auto* icon = new QLabel(this);
    icon->setObjectName("128");
    icon->setPixmap(QPixmap::fromImage(emblemImage(0).scaled(kIconSide, kIconSide, Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation)));
    icon->setGeometry(12, 12, kIconSide, kIconSide);
    auto* title = new QLabel(QString::fromLatin1(kTitleBase) + QString::number(kProgramVersion), this);
    title->setObjectName("1039");
    // The width is 345 - 68 = 277, so the line ends at 56 + 277 = 333 and leaves the same 12
    // pixels on the right as the icon has on the left.
    title->setGeometry(56, 12, kWidth - 68, 18);
    auto* device = new QLabel(fromText(ProductDeviceLine()), this);
    device->setObjectName("1040");
    device->setGeometry(56, 34, kWidth - 68, 18);
    auto* link = new QPushButton(ProductLinkText(ProductLink().site), this);
    link->setObjectName("1027");
    // Without this, the link button would become the default while it has the focus, and Enter
    // would open the page instead of pressing OK.
    link->setAutoDefault(false);
    link->setGeometry(56, 60, kWidth - 68, 24);
    connect(link, &QPushButton::clicked, this, &CAboutDialog::OpenProductPage);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    ok->setGeometry(kWidth - 92, kHeight - 34, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDialog::OpenProductPage() {
    const QUrl url = ProductPageUrl(ProductLink());
    DesktopServices* services = desktopServices();
    // The fully encoded form keeps escapes such as "%26" in the text, so a "&" inside a value
    // still does not split the query.
    if (url.isValid() && services) services->openUrl(url.toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace norvi
