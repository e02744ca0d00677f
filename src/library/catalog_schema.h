#pragma once

namespace gpscard {

// The catalog's schema, one step per version: step k (from 0) takes a
// catalog of version k to version k + 1, inside one transaction, and
// PRAGMA user_version holds the version reached. A change of schema is a
// new step appended here; steps once released are never edited.
struct SchemaStep {
    const char* sql;
};

const SchemaStep* SchemaSteps();
int SchemaVersion();  // the number of steps: the version this program writes

}  // namespace gpscard
