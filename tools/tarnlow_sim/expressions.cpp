// The expressions a scenario can print and expect: what the program shows and holds, and what
// the simulated system saw.
#include <charconv>

#include "monitor/number_text.h"
#include "platform/sim/sim_platform.h"
#include "runtime/form.h"
#include "tools/tarnlow_sim/scenario_runner.h"
#include "tools/tarnlow_sim/scenario_text.h"
#include "tray/tray_icon_host.h"
#include "windows/main_window.h"

namespace tarnlow::scenario {
namespace {

std::string boolean(bool value) {
    return value ? "True" : "False";
}

// Twips and pixels by the display rule, without its sign slot.
std::string measure(double value) {
    // Drops one leading blank at most: " 120" becomes "120", while "-120" passes unchanged.
    std::string text = display_text(MbValue::real(value));
    if (!text.empty() && text.front() == ' ') {
        text.erase(0, 1);
    }
    return text;
}

// Gives the type held at the moment, not the value, so a scenario can check a variable's type even
// where two types would print alike.
std::string type_name(const MbValue& value) {
    switch (value.type()) {
        case MbValue::Type::unset:
            return "unset";
        case MbValue::Type::int16:
            return "int16";
        case MbValue::Type::int32:
            return "int32";
        case MbValue::Type::real:
            return "double";
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // that warns about unhandled enumerators can point here when one is added.
    return "unset";
}

// These words become part of the text that scenarios compare, so changing one breaks the
// expectations that hold it. Note that remove reads as DELETE.
std::string shell_message(platform::ShellMessage message) {
    switch (message) {
        case platform::ShellMessage::add:
            return "ADD";
        case platform::ShellMessage::modify:
            return "MODIFY";
        case platform::ShellMessage::remove:
            return "DELETE";
    }
    return "";
}

// A nullopt here is not yet an error: evaluate then tries the same text as a value or a control.
// The names below therefore win over a value or control of the same name on any form.
std::optional<std::string> form_property(const Form& form, const std::string& property) {
    if (property == "Loaded")
        return boolean(form.loaded());
    // An unloaded form reads "False" without visible() being asked.
    if (property == "Visible")
        return boolean(form.loaded() && form.visible());
    if (property == "Caption")
        return form.caption();
    if (property == "WindowState")
        return std::to_string(static_cast<int>(form.window_state()));
    if (property == "Left")
        return measure(form.Left());
    if (property == "Top")
        return measure(form.Top());
    if (property == "Width")
        return measure(form.Width());
    if (property == "Height")
        return measure(form.Height());
    return std::nullopt;
}

std::optional<std::string> control_property(const Control& control, const std::string& property) {
    if (property == "Caption")
        return control.caption();
    if (property == "Left")
        return measure(control.Left());
    if (property == "Top")
        return measure(control.Top());
    if (property == "Width")
        return measure(control.Width());
    if (property == "Height")
        return measure(control.Height());
    if (property == "Value")
        return std::to_string(control.value());
    // Lines count from 0. With three lines, "2" gives the last one and "3" gives empty text
    // instead of an unknown expression, so a scenario can expect that a line is not there. "-1" or
    // "2x" is no number here and ends as unknown.
    if (control.kind() == platform::ControlKind::list_box) {
        if (property == "Count")
            return std::to_string(control.lines().size());
        if (const auto index = parse_number<std::size_t>(property)) {
            return *index < control.lines().size() ? control.lines()[*index] : std::string();
        }
    }
    return std::nullopt;
}

}  // namespace

// Tries whole expressions first, then splits at the first dot for the shell log and the forms. The
// two kinds of nothing differ for the callers: nullopt makes print and expect stop the scenario as
// malformed, while empty text is a valid answer meaning that the thing asked about is absent now.
std::optional<std::string> ScenarioRunner::evaluate(const std::string& expression) const {
    using Wait = sim::SimPlatform::Wait;
    if (expression == "time")
        return std::to_string(sim_.now());
    if (expression == "ended")
        return boolean(sim_.ended());
    if (expression == "modal")
        return sim_.modal_name();
    // Reads the innermost open box as title, text and style number: a box titled "A" with text "B"
    // and style 16 gives "A|B|16".
    if (expression == "msgbox") {
        const Wait* box = sim_.innermost(Wait::Kind::message_box);
        if (box == nullptr)
            return std::string();
        return box->title + "|" + box->text + "|" + std::to_string(box->style);
    }
    if (expression == "menu") {
        const Wait* menu = sim_.innermost(Wait::Kind::menu);
        if (menu == nullptr)
            return std::string();
        std::string items;
        for (const auto& item : menu->items) {
            // The separator goes in front of an item once there is text before it: "About" and
            // "Close" give "About|Close".
            items += (items.empty() ? "" : "|") + item;
        }
        return items;
    }
    if (expression == "tray.Icons")
        return std::to_string(sim_.tray_icons().size());
    if (expression == "tray.Tip") {
        // Looks the icon up by its id, so the answer does not depend on its position in the list.
        for (const auto& icon : sim_.tray_icons()) {
            if (icon.id == frmTrayIcon::icon_id)
                return icon.tip;
        }
        return std::string();
    }
    // Has to stand before the numbered lookup below, which would reject "Count" because it is not
    // a number.
    if (expression == "shell.Count")
        return std::to_string(sim_.shell_log().size());

    const auto first_dot = expression.find('.');
    if (first_dot == std::string::npos)
        return std::nullopt;
    // Only the first dot splits: "Form1.Label1.Caption" gives the head "Form1" and the tail
    // "Label1.Caption", which is split again further down.
    const std::string head = expression.substr(0, first_dot);
    const std::string tail = expression.substr(first_dot + 1);
    if (head == "shell") {
        const auto index = parse_number<std::size_t>(tail);
        if (!index)
            return std::nullopt;
        const auto& log = sim_.shell_log();
        // An entry not yet logged reads as empty text, so a scenario can expect that no further
        // call was made. Entries count from 0, and one that exists reads like ADD "tip".
        if (*index >= log.size())
            return std::string();
        return shell_message(log[*index].message) + " \"" + log[*index].tip + "\"";
    }

    const Form* form = app_->find_form(head);
    if (form == nullptr)
        return std::nullopt;
    // The cast relies on the name alone: the form found as "frmTrayIcon" must really be of that
    // class. The same holds for Form1 below.
    if (head == "frmTrayIcon" && tail == "IconIsOn") {
        return boolean(static_cast<const frmTrayIcon*>(form)->IconIsOn);
    }
    if (const auto value = form_property(*form, tail))
        return value;

    const auto second_dot = tail.find('.');
    // Without a second dot, substr(0, npos) takes the whole tail as the name, and the property
    // stays empty.
    const std::string name = tail.substr(0, second_dot);
    const std::string property = second_dot == std::string::npos ? "" : tail.substr(second_dot + 1);
    if (head == "Form1") {
        // Values exist on Form1 only and come before controls. Once a value has the name, an
        // unknown property ends the search instead of trying a control.
        if (const MbValue* value = static_cast<const Form1*>(form)->value(name)) {
            if (property.empty())
                return display_text(*value);
            if (property == "Type")
                return type_name(*value);
            return std::nullopt;
        }
    }
    // A control has no text of its own, so its bare name without a property is an unknown
    // expression.
    if (const Control* control = form->find_control(name);
        control != nullptr && !property.empty()) {
        return control_property(*control, property);
    }
    return std::nullopt;
}

}  // namespace tarnlow::scenario
