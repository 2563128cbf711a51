// Scripts that the document layer runs in the page. They are the layer's own, so the mail's
// script policy does not stop them.
#pragma once

namespace pmv {

// Turns a URL typed in design mode into a link when a space or a line break ends it, as the IE
// engine does; window.__pmvAutoUrlOff switches it off. Installed once per document.
inline constexpr wchar_t kInstallAutoUrlScript[] =
    LR"JS((() => {
  if (document.__pmvAutoUrl) return true;
  document.__pmvAutoUrl = true;
  const pattern = /(?:^|[\s\u3000(])((?:https?|ftp|file):\/\/[^\s\u3000<>"]+|www\.[^\s\u3000<>"]+|mailto:[^\s\u3000<>"]+)$/i;
  const textBefore = (sel, paragraph) => {
    if (!paragraph) {
      const node = sel.focusNode;
      if (!node || node.nodeType !== 3 || sel.focusOffset < 1) return null;
      return { node, end: sel.focusOffset - 1 };
    }
    const caret = sel.getRangeAt(0);
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    let last = null;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (caret.comparePoint(n, n.length) > 0) break;
      last = n;
    }
    return last ? { node: last, end: last.length } : null;
  };
  document.addEventListener('input', e => {
    if (window.__pmvAutoUrlOff || document.designMode !== 'on') return;
    const paragraph = e.inputType === 'insertParagraph' || e.inputType === 'insertLineBreak';
    const space = e.inputType === 'insertText' && /^[\s\u3000]$/.test(e.data || '');
    if (!paragraph && !space) return;
    const sel = getSelection();
    if (!sel.rangeCount) return;
    const at = textBefore(sel, paragraph);
    if (!at || (at.node.parentElement && at.node.parentElement.closest('a'))) return;
    const m = pattern.exec(at.node.data.slice(0, at.end));
    if (!m) return;
    const start = at.end - m[1].length;
    const range = document.createRange();
    range.setStart(at.node, start);
    range.setEnd(at.node, at.end);
    const link = document.createElement('a');
    link.href = /^www\./i.test(m[1]) ? 'http://' + m[1] : m[1];
    range.surroundContents(link);
    if (!paragraph && link.nextSibling) sel.collapse(link.nextSibling, 1);
  });
  return true;
})())JS";

// The kind of the current selection as the IE engine names it.
inline constexpr wchar_t kSelectionTypeScript[] =
    LR"JS((() => {
  const s = getSelection();
  if (!s.rangeCount || s.isCollapsed) return 'None';
  const r = s.getRangeAt(0);
  if (r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1) {
    const n = r.startContainer.childNodes[r.startOffset];
    if (n && n.nodeType === 1 &&
        /^(IMG|HR|INPUT|BUTTON|SELECT|TEXTAREA|TABLE|OBJECT|IFRAME|EMBED)$/.test(n.tagName))
      return 'Control';
  }
  return 'Text';
})())JS";

// Text ranges kept by the page: __pmvRanges[id]. The helpers take the range's id.
inline constexpr wchar_t kRangeHelpersScript[] =
    LR"JS((() => {
  if (window.__pmvRange) return true;
  window.__pmvRanges = [];
  window.__pmvRange = id => window.__pmvRanges[id];
  window.__pmvFind = (id, text, matchCase) => {
    const r = window.__pmvRanges[id];
    if (!r || !text || !document.body) return false;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const nodes = [];
    let all = '', from = -1;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (from < 0) {
        if (n === r.startContainer) from = all.length + r.startOffset;
        else if (r.comparePoint(n, 0) >= 0) from = all.length;
      }
      nodes.push({ n, at: all.length });
      all += n.data;
    }
    if (from < 0) return false;
    const hay = matchCase ? all : all.toLowerCase();
    const found = hay.indexOf(matchCase ? text : text.toLowerCase(), from);
    if (found < 0) return false;
    const place = offset => {
      let i = nodes.length - 1;
      while (i > 0 && nodes[i].at > offset) --i;
      return [nodes[i].n, offset - nodes[i].at];
    };
    const [sn, so] = place(found);
    const [en, eo] = place(found + text.length);
    r.setStart(sn, so);
    r.setEnd(en, eo);
    return true;
  };
  return true;
})())JS";

// The caret's place in CSS pixels of the viewport, or null when there is no caret.
inline constexpr wchar_t kCaretScript[] =
    LR"JS((() => {
  const s = getSelection();
  if (!s.rangeCount || !s.isCollapsed) return null;
  const node = s.focusNode;
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  if (!el || !(el.isContentEditable || document.designMode === 'on')) return null;
  const at = (box, x) => JSON.stringify([Math.round(x), Math.round(box.top)]);
  const rects = s.getRangeAt(0).getClientRects();
  if (rects.length) return at(rects[0], rects[0].left);
  // A caret between two nodes has no box of its own: it stands at the end of the node before
  // it, or else at the start of the node after it.
  if (node.nodeType === 1) {
    const r = document.createRange();
    const before = node.childNodes[s.focusOffset - 1];
    if (before) {
      r.selectNode(before);
      const b = r.getClientRects();
      if (b.length) return at(b[b.length - 1], b[b.length - 1].right);
    }
    const after = node.childNodes[s.focusOffset];
    if (after) {
      r.selectNode(after);
      const a = r.getClientRects();
      if (a.length) return at(a[0], a[0].left);
    }
  }
  const box = el.getBoundingClientRect();
  return at(box, box.left);
})())JS";

}  // namespace pmv
