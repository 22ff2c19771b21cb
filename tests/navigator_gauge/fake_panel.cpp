/*
 * Puts a table of lambdas into the import table so that the gauge's host calls land in a
 * FakePanel. The lambdas capture nothing and reach the object through the static pointer, so a
 * panel must exist while the gauge makes such calls. Install gives string elements their buffers,
 * update runs the callbacks and keeps their results for reading, and kill takes the buffers back.
 * Calls through the table are logged, except variable lookups; direct calls of the methods are
 * not.
 */
#include "fake_panel.h"

#include <cstring>

#include "module_imports.h"

FakePanel *FakePanel::current = nullptr;

namespace {

constexpr PIXPOINT kBackgroundSize = {315, 315};

// Depth first, each parent before its children. The child array ends at a null pointer, and a null
// array marks a leaf.
template <typename Visit>
void walk(ELEMENT_HEADER *element, Visit &&visit)
{
    visit(element);
    if (element->children == nullptr)
        return;
    for (ELEMENT_HEADER *const *child = element->children; *child != nullptr; ++child)
        walk(*child, visit);
}

double read_var(int32_t id)
{
    const auto found = FakePanel::current->vars.find(id);
    return found == FakePanel::current->vars.end() ? 0.0 : found->second;
}

// The variable is refreshed before the callback runs, so the callback sees the value set for this
// frame. Without a callback the raw variable is the result.
double run_slot(ELEMENT_SOURCE &slot)
{
    slot.var.value = read_var(slot.var.id);
    return slot.callback != nullptr ? slot.callback(&slot.var) : slot.var.value;
}

void record(const std::string &call)
{
    FakePanel::current->calls.push_back(call);
}

std::string size_text(const PIXPOINT *size)
{
    return std::to_string(size->x) + "x" + std::to_string(size->y);
}

} // namespace

// The old pointer is saved before the body replaces it, so the destructor can put it back.
FakePanel::FakePanel() : previous_(ImportTable.panels.pointer)
{
    current = this;
    table_.version = PANELS_VERSION;
    table_.element_list_query = [](ELEMENT_HEADER *) { record("element_list_query"); };
    table_.element_list_install = [](ELEMENT_HEADER *root, PANEL_RESOURCES *) {
        record("element_list_install");
        current->install(root);
    };
    table_.element_list_initialize = [](ELEMENT_HEADER *) { record("element_list_initialize"); };
    table_.element_list_update = [](ELEMENT_HEADER *root) {
        record("element_list_update");
        current->update(root);
    };
    table_.element_list_generate = [](ELEMENT_HEADER *, int32_t phase) {
        record("element_list_generate " + std::to_string(phase));
    };
    table_.element_list_plot = [](ELEMENT_HEADER *) { record("element_list_plot"); };
    table_.element_list_kill = [](ELEMENT_HEADER *root) {
        record("element_list_kill");
        current->kill(root);
    };
    table_.mouse_list_install = [](MOUSERECT *, GAUGEHDR *, const PIXPOINT *size) {
        record("mouse_list_install " + size_text(size));
    };
    table_.mouse_list_register = [](MOUSERECT *, GAUGEHDR *) { record("mouse_list_register"); };
    table_.mouse_list_unregister = [](MOUSERECT *, GAUGEHDR *) { record("mouse_list_unregister"); };
    table_.initialize_var = [](MODULE_VAR *var) {
        record("initialize_var " + std::to_string(var->id));
        var->value = read_var(var->id);
    };
    table_.lookup_var = [](MODULE_VAR *var) { var->value = read_var(var->id); };
    table_.trigger_key_event = [](uint32_t id, uint32_t value) {
        record("trigger_key_event " + std::to_string(id) + " " + std::to_string(value));
    };
    ImportTable.panels.pointer = &table_;
}

FakePanel::~FakePanel()
{
    ImportTable.panels.pointer = previous_;
    current = nullptr;
}

// An element that no update has valued, or whose kind is neither string nor icon, reads 0.
double FakePanel::value(const ELEMENT_HEADER &element) const
{
    const auto found = values_.find(&element);
    return found == values_.end() ? 0.0 : found->second;
}

void FakePanel::install(ELEMENT_HEADER *root)
{
    root->picture_size = kBackgroundSize;
    walk(root, [this](ELEMENT_HEADER *element) {
        if (element->kind != ELEMENT_KIND_STRING)
            return;
        auto *string = reinterpret_cast<ELEMENT_STRING *>(element);
        // One character more than char_count leaves room for the terminator; the zero fill makes
        // the text read empty until a callback writes it.
        auto buffer = std::make_unique<char[]>(static_cast<size_t>(string->char_count) + 1);
        std::memset(buffer.get(), 0, static_cast<size_t>(string->char_count) + 1);
        string->text = buffer.get();
        buffers_[element] = std::move(buffer);
    });
}

void FakePanel::update(ELEMENT_HEADER *root)
{
    walk(root, [this](ELEMENT_HEADER *element) {
        switch (element->kind) {
        case ELEMENT_KIND_STRING: {
            auto *string = reinterpret_cast<ELEMENT_STRING *>(element);
            double first = 0.0;
            // The callbacks of all three slots run, since each may fill its own part of the text,
            // but only the number from slot 0 is kept.
            for (int slot = 0; slot < 3; ++slot) {
                const double v = run_slot(string->sources[slot]);
                if (slot == 0)
                    first = v;
            }
            values_[element] = first;
            break;
        }
        case ELEMENT_KIND_ICON:
            values_[element] = run_slot(reinterpret_cast<ELEMENT_ICON *>(element)->source);
            break;
        default:
            break;
        }
    });
}

void FakePanel::kill(ELEMENT_HEADER *root)
{
    root->picture_size = {0, 0};
    walk(root, [](ELEMENT_HEADER *element) {
        if (element->kind == ELEMENT_KIND_STRING)
            reinterpret_cast<ELEMENT_STRING *>(element)->text = nullptr;
    });
    // The walk above has already cleared the text pointers, so this root's elements do not point
    // into freed buffers. The values of the last update stay.
    buffers_.clear();
}
