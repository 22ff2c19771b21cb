// The element walker: the host's element list operations.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "element_state.h"
#include "needle_motion.h"
#include "panel_host.h"
#include "renderer.h"

namespace panelhost {

namespace {

Picture load_picture(const LoadedModule *module, int32_t id)
{
    if (module == nullptr || id == ELEMENT_NO_BITMAP)
        return {};
    const PANEL_BITMAP_RESOURCE *res = module->bitmap(id);
    if (res == nullptr) {
        std::fprintf(stderr, "panelhost: module %s has no bitmap 0x%04X\n", module->name().c_str(),
                     static_cast<unsigned>(id));
        return {};
    }
    std::string error;
    auto picture = decode_bmp(res->bytes, res->byte_count, error);
    if (!picture) {
        std::fprintf(stderr, "panelhost: module %s, bitmap 0x%04X: %s\n", module->name().c_str(),
                     static_cast<unsigned>(id), error.c_str());
        return {};
    }
    return std::move(*picture);
}

void free_element(ELEMENT_HEADER *e)
{
    if (e->kind == ELEMENT_KIND_STRING) {
        auto *str = reinterpret_cast<ELEMENT_STRING *>(e);
        std::free(str->text);
        str->text = nullptr;
    }
    delete e->host_state;
    e->host_state = nullptr;
    e->picture_size = {0, 0};
}

} // namespace

void Host::load_pictures(ELEMENT_HEADER *e, PANEL_ELEMENT_STATE &state, const LoadedModule *module)
{
    if (e->kind == ELEMENT_KIND_ICON) {
        const auto *icon = reinterpret_cast<const ELEMENT_ICON *>(e);
        for (int32_t n = 0; n < icon->picture_count; ++n)
            state.pictures.push_back(load_picture(module, e->bitmap_id + icon->bitmap_id_step * n));
    } else if (e->kind != ELEMENT_KIND_STRING) {
        state.pictures.push_back(load_picture(module, e->bitmap_id));
    }
    if (!state.pictures.empty())
        e->picture_size = {state.pictures[0].width, state.pictures[0].height};
    for (const Picture &p : state.pictures) {
        const PIXBOX box = opaque_box(p);
        state.opaque.push_back(box);
        state.images.push_back(box.width > 0 ? pixman_view(p, box) : PixmanImage());
    }
}

void Host::element_list_query(ELEMENT_HEADER *)
{
    record("element_list_query");
}

void Host::element_list_install(ELEMENT_HEADER *root, PANEL_RESOURCES *resources)
{
    record("element_list_install");
    const LoadedModule *module = nullptr;
    for (auto &g : gauges_)
        if (g->module->resources() == resources)
            module = g->module.get();
    walk_elements(root, [&](ELEMENT_HEADER *e) {
        free_element(e); // an install without a kill before it starts afresh
        e->host_state = new PANEL_ELEMENT_STATE;
        e->host_state->slot_count = element_slots(e).count;
        load_pictures(e, *e->host_state, module);
        if (e->kind == ELEMENT_KIND_STRING) {
            auto *str = reinterpret_cast<ELEMENT_STRING *>(e);
            const size_t chars = str->char_count > 0 ? static_cast<size_t>(str->char_count) : 0;
            str->text = static_cast<char *>(std::calloc(chars + 1, 1));
        }
        if (e->kind == ELEMENT_KIND_NEEDLE)
            e->host_state->needle_deg =
                scale_direction_deg(*reinterpret_cast<ELEMENT_NEEDLE *>(e), 0.0);
    });
}

void Host::element_list_initialize(ELEMENT_HEADER *root)
{
    record("element_list_initialize");
    walk_elements(root, [&](ELEMENT_HEADER *e) {
        const ElementSlots s = element_slots(e);
        for (int i = 0; i < s.count; ++i) {
            s.slot[i]->var.host_binding = s.slot[i]->var.id;
            s.slot[i]->var.value = variables_.get(s.slot[i]->var.id);
        }
    });
}

void Host::element_list_update(ELEMENT_HEADER *root)
{
    record("element_list_update");
    Gauge *gauge = gauge_of_root(root);
    const bool pass_element = gauge != nullptr && gauge->header().version == GAUGE_VERSION_700;
    texts_.clear();
    walk_elements(root, [&](ELEMENT_HEADER *e) {
        const ElementSlots s = element_slots(e);
        double values[3] = {0, 0, 0};
        for (int i = 0; i < s.count; ++i) {
            ELEMENT_SOURCE &slot = *s.slot[i];
            slot.var.value = slot.var.id != 0 ? variables_.get(slot.var.id) : 0.0;
            if (slot.callback != nullptr)
                values[i] = slot.callback(pass_element ? static_cast<void *>(e) : static_cast<void *>(&slot.var));
            else
                values[i] = slot.var.value;
        }
        PANEL_ELEMENT_STATE *state = e->host_state;
        if (state == nullptr)
            return;
        std::memcpy(state->values, values, sizeof values);
        if (e->kind == ELEMENT_KIND_NEEDLE) {
            const auto &needle = *reinterpret_cast<ELEMENT_NEEDLE *>(e);
            state->needle_deg = turn_towards(state->needle_deg, scale_direction_deg(needle, values[0]),
                                             needle.max_degrees_per_update);
        } else if (e->kind == ELEMENT_KIND_ICON) {
            state->picture = icon_picture(*reinterpret_cast<ELEMENT_ICON *>(e), values[0]);
        } else if (e->kind == ELEMENT_KIND_STRING) {
            texts_.push_back(reinterpret_cast<ELEMENT_STRING *>(e));
        }
    });
    // Texts are taken once the whole tree is updated: a callback may write
    // the text of an element that comes before its own.
    for (ELEMENT_STRING *str : texts_) {
        std::string &text = str->header.host_state->text;
        if (str->text == nullptr)
            text.clear();
        else
            text.assign(str->text, strnlen(str->text, static_cast<size_t>(std::max(str->char_count, 0))));
    }
}

void Host::element_list_generate(ELEMENT_HEADER *, int32_t)
{
    record("element_list_generate");
}

void Host::element_list_plot(ELEMENT_HEADER *root)
{
    record("element_list_plot");
    Gauge *gauge = gauge_of_root(root);
    if (gauge == nullptr)
        return;
    if (!renderer_)
        renderer_ = std::make_unique<Renderer>(default_font_path());
    renderer_->set_caching(drawing_caches_);
    renderer_->draw(root, gauge->drawn, gauge->damage);
}

void Host::element_list_kill(ELEMENT_HEADER *root)
{
    record("element_list_kill");
    walk_elements(root, free_element);
}

} // namespace panelhost
