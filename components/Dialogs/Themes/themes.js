// The themes of Zorvane Studio: the look (colours, fonts, borders) that a
// project's pages get from one style sheet. Themes.html shows them and chooses
// the theme of new projects; ChangeTheme.html gives a project's pages one.
// Each theme is a few values from which themeCss() writes the style sheet.
var ZV_THEMES = [
    { name: 'Classic', caption: 'Classic', font: 'Georgia, "Times New Roman", serif', background: '#FFFFFF',
      text: '#202020', accent: '#7A1F1F', header: '#E8E0D0', headerText: '#202020', border: '#B0A890' },
    { name: 'Ocean', caption: 'Ocean', font: 'Verdana, Arial, sans-serif', background: '#F4F9FC',
      text: '#1B2A36', accent: '#0B6FA4', header: '#0B6FA4', headerText: '#FFFFFF', border: '#9CC3DA' },
    { name: 'Forest', caption: 'Forest', font: 'Tahoma, Arial, sans-serif', background: '#F7F9F2',
      text: '#22301C', accent: '#3E7A2A', header: '#3E7A2A', headerText: '#FFFFFF', border: '#A9C298' },
    { name: 'Slate', caption: 'Slate', font: '"Segoe UI", Arial, sans-serif', background: '#2B2F36',
      text: '#E4E6EA', accent: '#F0A830', header: '#3C424C', headerText: '#F0A830', border: '#555C68' },
    { name: 'Plain', caption: 'Plain', font: 'Arial, Helvetica, sans-serif', background: '#FFFFFF',
      text: '#000000', accent: '#0000EE', header: '#F0F0F0', headerText: '#000000', border: '#C0C0C0' }
];

// The theme called name (without regard to case); null when there is none.
function themeByName(name) {
    var n = String(name || '').toLowerCase();
    for (var i = 0; i < ZV_THEMES.length; ++i)
        if (ZV_THEMES[i].name.toLowerCase() === n) return ZV_THEMES[i];
    return null;
}

// The theme's style sheet; scope (a selector) limits it to part of a page, as the previews need.
function themeCss(theme, scope) {
    var s = scope ? scope + ' ' : '';
    var root = scope ? scope : 'body';
    return [
        root + ' { font-family: ' + theme.font + '; background: ' + theme.background + '; color: ' + theme.text + '; }',
        s + 'a { color: ' + theme.accent + '; }',
        s + 'h1, ' + s + 'h2, ' + s + 'h3 { color: ' + theme.accent + '; }',
        s + 'table { border-collapse: collapse; }',
        s + 'th { background: ' + theme.header + '; color: ' + theme.headerText + '; }',
        s + 'th, ' + s + 'td { border: 1px solid ' + theme.border + '; padding: 3px 6px; }',
        s + 'input, ' + s + 'select, ' + s + 'textarea { border: 1px solid ' + theme.border + '; }'
    ].join('\n');
}

// A page's HTML with the theme's style sheet in it (in place of one put there before).
function withTheme(html, theme) {
    var block = '<style id="zv-theme" data-zv-theme="' + theme.name + '">\n' + themeCss(theme) + '\n</style>\n';
    var old = /<style id="zv-theme"[^>]*>[\s\S]*?<\/style>\n?/i;
    if (old.test(html)) return html.replace(old, function () { return block; });
    var head = /<\/head>/i;
    if (head.test(html)) return html.replace(head, function (m) { return block + m; });
    var open = /<html[^>]*>/i;
    if (open.test(html)) return html.replace(open, function (m) { return m + '\n<head>\n' + block + '</head>'; });
    return block + html;
}

// The theme a page's HTML carries; "" when none.
function themeOf(html) {
    var m = /<style id="zv-theme" data-zv-theme="([^"]*)"/i.exec(String(html));
    return m ? m[1] : '';
}
