// BackendSettings: the stand-in backend's identity and its switchable features.
//
// Mirrors the switches that the real backend takes from its environment file: the developer
// catalog lab (DEV_CATALOG_LAB, DEV_CATALOG_LAB_CODE) and the owner usage meter
// (USAGE_METER_ADMIN, USAGE_METER_CODE). A feature with a code requires it. The codes are only
// ever compared, never printed or logged. LLM_NOT_CONFIGURED plays a backend without a
// language-model provider: the generative tools refuse to run. Owned by StandInBackend; plain
// value.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace quillon::backend {

struct BackendSettings {
    struct Feature {
        bool enabled = false;
        QString code;  // empty: no code is required
        bool codeRequired() const { return !code.isEmpty(); }
    };

    QString service = QStringLiteral("quillon-backend");
    QString version = QStringLiteral("0.1.0");
    QString environment = QStringLiteral("local");
    Feature catalogLab;
    Feature usageMeter;
    bool llmNotConfigured = false;

    static BackendSettings fromEnvironment(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};

}  // namespace quillon::backend
