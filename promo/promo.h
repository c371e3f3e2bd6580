#pragma once
// Cross-promotion and outreach: the link configuration and the rating mark.

// Registers the configuration assets of this folder ("UrlsAsset"). Safe to call more than once.
void RegisterPromoTypes();
