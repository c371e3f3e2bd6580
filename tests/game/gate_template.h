/*
 * Builds one JSON string for a window tree. A loop grows two lists side by side, the key nodes and
 * the quoted paths to them, and the final literal splices both in. The window's "_btns" therefore
 * name the nodes under "Keys" in digit order, and the two must change together.
 */
#pragma once
// The parental gate as a template for tests, without pictures.

#include <string>

namespace gametest {

// The gate: a question, the typed number, a close button and the ten digit keys.
inline std::string GateTemplate() {
    std::string keys, refs;
    // A comma goes before each entry except the first, as JSON allows no trailing one. For d = 3
    // the path is "Keys/K3", the label "Keys/K3/Label" and the button "Keys/K3:Button".
    for (int d = 0; d < 10; ++d) {
        const std::string k = "K" + std::to_string(d), path = "Keys/" + k;
        keys += std::string(d ? "," : "") + R"({"name": ")" + k + R"(", "transform": {"type": "RectTransform"},
          "components": [{"type": "Image"}, {"type": "Button"},
                         {"type": "CalculateBtn", "num": )" + std::to_string(d) + R"(, "_text": ")" + path +
                R"(/Label", "_btn": ")" + path + R"(:Button"}],
          "children": [{"name": "Label", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]})";
        refs += std::string(d ? "," : "") + "\"" + path + "\"";
    }
    return R"({"$type": "Template", "root": {"name": "Gate", "transform": {"type": "RectTransform"},
      "components": [{"type": "CalcualteWnd", "_expression": "Expression", "_output": "Output",
                      "_closeBtn": "Close", "_btns": [)" + refs + R"(]}],
      "children": [
        {"name": "Expression", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
        {"name": "Output", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "?"}]},
        {"name": "Close", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Keys", "transform": {"type": "RectTransform"}, "children": [)" + keys + "]}]}}";
}

}  // namespace gametest
