#pragma once

#include <QString>

class TADOConnection;

// The checks of the delivered content beyond single rows, run by the data
// build when the content is there: every catalog point on some chart, every
// chart with four equal layers, every help context of the windows in the help
// outline, every link of the theory and help pages resolving, enough symptom
// links for every term to be found by the diagnosis ranking. Each failure
// names the file and the line.
//
//   TDeliveredContentCheck check(dataDir, picturesDir);
//   check.checkSources();                      // before anything is written
//   check.checkBuilt(data, pictures);          // after the charts are stored
class TDeliveredContentCheck
{
public:
    TDeliveredContentCheck(const QString &dataDir, const QString &picturesDir) : FDataDir(dataDir), FPicturesDir(picturesDir) {}

    void checkSources() const;
    void checkBuilt(TADOConnection &data, TADOConnection &pictures) const;

private:
    QString FDataDir;
    QString FPicturesDir;
};
