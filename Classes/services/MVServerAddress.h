#pragma once
// The address of the game's server documents: the build setting GLIMMORA_SERVER_URL, or what the
// desktop side sets in its place (its GLIMMORA_SERVER_URL environment variable).
#include <string>

class MVServerAddress {
  public:
    // The base address without a trailing "/"; empty when none is configured or the configured one
    // is not a plain http or https address (logged).
    static std::string base();
    // base() + "/" + path; empty without a base.
    static std::string documentUrl(const std::string& path);
    // Replaces the build setting for this process; an empty text brings the build setting back.
    static void setOverride(const std::string& url);
    // True for "http://HOST…" or "https://HOST…" without blanks or control characters.
    static bool isWebAddress(const std::string& url);
};
