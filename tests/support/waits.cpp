#include "waits.h"

#include "services/api.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

bool waitForNetworkIdle(int timeoutMs) {
    // The request layer deletes each reply once its caller has resumed with the answer.
    return QTest::qWaitFor([] { return Api::network()->findChildren<QNetworkReply*>().isEmpty(); }, timeoutMs);
}
