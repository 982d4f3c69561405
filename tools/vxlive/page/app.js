// The live map of the survey: the event stream of vxlive (Server-Sent
// Events, one JSON array of entries a message; see event_encode.h) into a
// plan view drawn on a canvas, and the current line's profile below it.
//
// The dots and tracks of settled readings are drawn once into a layer of
// their own and only copied while the map is panned or zoomed; the layer is
// drawn anew when a gesture ends, when the colour range grows, or when a
// settled reading moves. Readings still waiting for their next fix, the
// labels, the comments, the newest position, the scale bar and the north
// arrow are drawn over it at every frame.
'use strict';
(() => {
  // --- the viridis scale, as vxexport's map draws it --------------------------
  const STOPS = [[68, 1, 84], [72, 35, 116], [64, 67, 135], [52, 94, 141], [41, 120, 142],
    [32, 144, 140], [34, 167, 132], [68, 190, 112], [121, 209, 81], [189, 222, 38], [253, 231, 37]];
  const BINS = 64;
  const hex = (v) => v.toString(16).padStart(2, '0');
  const scaleColour = (f) => {
    f = Math.min(1, Math.max(0, Number.isFinite(f) ? f : 0)) * 10;
    const i = Math.min(9, Math.floor(f)), t = f - i;
    const c = [0, 1, 2].map((k) => Math.round(STOPS[i][k] + (STOPS[i + 1][k] - STOPS[i][k]) * t));
    return '#' + c.map(hex).join('');
  };
  const BIN_COLOURS = Array.from({ length: BINS }, (_, b) => scaleColour(b / (BINS - 1)));
  const NONE_COLOUR = '#999999';
  // The graphic screen's colours for the profile's curves.
  const CURVE_COLOURS = ['#55ffff', '#ff55ff', '#ffffff', '#ffff55', '#55ff55', '#ff5555'];
  const WAITING = 4;  // a placing: as the file stands, until the next fix

  // --- the survey, as the stream has told it ---------------------------------
  let S;
  const fresh = () => ({
    generation: 0, columns: [], local: false, system: '', unit: 'm', files: new Map(), lines: new Map(),
    cap: 0, count: 0, placed: 0, present: null, X: null, Y: null, P: null, L: null, ST: null,
    T: null, V: [], comments: new Map(), newest: -1, newestTime: -Infinity, fix: null,
    fixTime: -Infinity, here: null, arrival: 0, fixArrival: -1, hereArrival: -1,
    background: null, waiting: new Set(), lo: Infinity, hi: -Infinity, caught: false, colHas: [],
  });
  S = fresh();

  function grow(n) {
    if (n < S.cap) return;
    const cap = Math.max(1024, S.cap * 2, n + 1);
    const more = (Type, old, fill) => {
      const a = new Type(cap);
      if (fill !== undefined) a.fill(fill);
      if (old) a.set(old);
      return a;
    };
    S.present = more(Uint8Array, S.present);
    S.X = more(Float64Array, S.X);
    S.Y = more(Float64Array, S.Y);
    S.P = more(Uint8Array, S.P);
    S.L = more(Int32Array, S.L);
    S.ST = more(Float64Array, S.ST, NaN);
    S.T = more(Float64Array, S.T, NaN);
    S.V = S.V.map((v) => more(Float32Array, v, NaN));
    S.cap = cap;
  }

  function columnArrays() {
    while (S.V.length < S.columns.length) {
      const a = new Float32Array(S.cap);
      a.fill(NaN);
      S.V.push(a);
    }
  }

  // --- the view ---------------------------------------------------------------
  const map = document.getElementById('map');
  const ctx = map.getContext('2d');
  const layer = document.createElement('canvas');
  const lctx = layer.getContext('2d');
  const profile = document.getElementById('profile');
  const pctx = profile.getContext('2d');
  let W = 1, H = 1, dpr = 1;
  const view = { cx: 0, cy: 0, k: 1 };  // the centre in metres, CSS pixels a metre
  let layerView = null;   // the view the layer was drawn for; null: to draw
  let layerDrawnAt = 0;
  let pendingDots = [];   // settled readings not in the layer yet
  let pendingTrack = [];  // the track's pieces to them: pairs of readings
  let mode = 'fit';       // 'fit' the whole survey, 'follow' the newest position, 'free'
  let channel = -1;       // the column that colours the dots
  let dirty = false, gestureAt = 0;
  // For the benchmark: the work of each frame (ms) and when it was drawn.
  const perf = { frames: [], stamps: [], loadedAt: null };

  const sx = (x) => W / 2 + (x - view.cx) * view.k;
  const sy = (y) => H / 2 - (y - view.cy) * view.k;

  function resize() {
    dpr = window.devicePixelRatio || 1;
    const r = map.getBoundingClientRect();
    W = Math.max(1, r.width);
    H = Math.max(1, r.height);
    map.width = layer.width = Math.round(W * dpr);
    map.height = layer.height = Math.round(H * dpr);
    const p = profile.getBoundingClientRect();
    profile.width = Math.round(Math.max(1, p.width) * dpr);
    profile.height = Math.round(Math.max(1, p.height) * dpr);
    layerView = null;
    redraw();
  }

  function redraw() {
    if (dirty) return;
    dirty = true;
    requestAnimationFrame(frame);
  }

  function dotRadius() {
    const base = S.count > 5000 ? 1.6 : 2.6;
    return Math.max(base, Math.min(6, 0.35 * view.k));
  }

  function binOf(i) {
    if (channel < 0) return -1;
    const v = S.V[channel][i];
    if (!Number.isFinite(v)) return -1;
    return S.hi > S.lo ? Math.round((v - S.lo) / (S.hi - S.lo) * (BINS - 1)) : BINS >> 1;
  }

  function colourOf(i) {
    const b = binOf(i);
    return b < 0 ? NONE_COLOUR : BIN_COLOURS[b];
  }

  // The colour range of the channel over every reading with a position.
  function rangeOf() {
    let lo = Infinity, hi = -Infinity;
    if (channel >= 0 && S.V[channel]) {
      const v = S.V[channel];
      for (let i = 0; i < S.cap; i++) {
        if (!S.present[i] || !S.P[i]) continue;
        const x = v[i];
        if (x < lo) lo = x;
        if (x > hi) hi = x;
      }
    }
    return [lo, hi];
  }

  function widenRange(i) {
    if (channel < 0 || !S.P[i]) return;
    const v = S.V[channel][i];
    if (!Number.isFinite(v)) return;
    if (v < S.lo || v > S.hi) {
      S.lo = Math.min(S.lo, v);
      S.hi = Math.max(S.hi, v);
      layerView = null;  // every colour moves
      legend();
    }
  }

  function drawTracks(c, lines) {
    c.strokeStyle = '#bbbbbb';
    c.lineWidth = 0.8;
    c.beginPath();
    for (const line of lines) {
      let lx = NaN, ly = NaN, started = false;
      const nums = line.nums;
      for (let j = 0; j < line.size; j++) {
        const i = nums[j];
        if (!S.P[i] || S.P[i] === WAITING) continue;
        const x = sx(S.X[i]), y = sy(S.Y[i]);
        if (started && Math.abs(x - lx) < 1 && Math.abs(y - ly) < 1) continue;
        if (started) c.lineTo(x, y); else c.moveTo(x, y);
        started = true;
        lx = x;
        ly = y;
      }
    }
    c.stroke();
  }

  // Dots of the readings in `list` (or all settled ones), a path a colour.
  function drawDots(c, list, dedupe) {
    const r = dotRadius();
    const paths = Array.from({ length: BINS + 1 }, () => []);
    const taken = dedupe ? new Uint8Array(Math.ceil(W) * Math.ceil(H)) : null;
    const wi = Math.ceil(W);
    const take = (i) => {
      if (!S.present[i] || !S.P[i] || S.P[i] === WAITING) return;
      const x = sx(S.X[i]), y = sy(S.Y[i]);
      if (x < -r || y < -r || x > W + r || y > H + r) return;
      if (taken) {
        const cell = Math.floor(x) + Math.floor(y) * wi;
        if (cell >= 0 && cell < taken.length) {
          if (taken[cell]) return;
          taken[cell] = 1;
        }
      }
      paths[binOf(i) + 1].push(x, y);
    };
    if (list) for (const i of list) take(i);
    else for (let i = 0; i < S.cap; i++) take(i);
    for (let b = 0; b <= BINS; b++) {
      const p = paths[b];
      if (!p.length) continue;
      c.fillStyle = b === 0 ? NONE_COLOUR : BIN_COLOURS[b - 1];
      c.beginPath();
      for (let k = 0; k < p.length; k += 2) {
        c.moveTo(p[k] + r, p[k + 1]);
        c.arc(p[k], p[k + 1], r, 0, 2 * Math.PI);
      }
      c.fill();
    }
  }

  function drawLayer() {
    lctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    lctx.clearRect(0, 0, W, H);
    drawTracks(lctx, S.lines.values());
    drawDots(lctx, null, true);
    layerView = { cx: view.cx, cy: view.cy, k: view.k };
    layerDrawnAt = performance.now();
    pendingDots = [];
    pendingTrack = [];
  }

  // New settled readings onto the layer as it stands (its own view).
  function drawPending() {
    if (!pendingDots.length || !layerView) return;
    const saved = { cx: view.cx, cy: view.cy, k: view.k };
    Object.assign(view, layerView);
    lctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    lctx.strokeStyle = '#bbbbbb';
    lctx.lineWidth = 0.8;
    lctx.beginPath();
    for (let k = 0; k < pendingTrack.length; k += 2) {
      const a = pendingTrack[k], b = pendingTrack[k + 1];
      lctx.moveTo(sx(S.X[a]), sy(S.Y[a]));
      lctx.lineTo(sx(S.X[b]), sy(S.Y[b]));
    }
    lctx.stroke();
    drawDots(lctx, pendingDots, false);
    Object.assign(view, saved);
    pendingDots = [];
    pendingTrack = [];
  }

  function frame(t) {
    dirty = false;
    const began = performance.now();
    const settled = began - gestureAt > 150;
    if (mode !== 'free') keepInView();
    if (!layerView || (settled && (layerView.k !== view.k || layerView.cx !== view.cx ||
        layerView.cy !== view.cy))) {
      // While a gesture goes on, the layer is copied; drawn anew at its end.
      if (!layerView || settled) drawLayer();
    }
    drawPending();
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, W, H);
    drawBackground();
    const a = view.k / layerView.k;
    ctx.setTransform(dpr * a, 0, 0, dpr * a,
      dpr * (W / 2 + (layerView.cx - view.cx) * view.k - W / 2 * a),
      dpr * (H / 2 - (layerView.cy - view.cy) * view.k - H / 2 * a));
    ctx.drawImage(layer, 0, 0, W, H);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    drawOverlay();
    drawProfile();
    perf.frames.push(performance.now() - began);
    perf.stamps.push(t);
    if (perf.frames.length > 600) {
      perf.frames.splice(0, 300);
      perf.stamps.splice(0, 300);
    }
    if (!settled) setTimeout(redraw, 160);
  }

  function drawBackground() {
    const b = S.background;
    if (!b || !b.image || !b.image.complete || !b.image.naturalWidth) return;
    const x0 = sx(b.x0), y0 = sy(b.y1), x1 = sx(b.x1), y1 = sy(b.y0);
    ctx.drawImage(b.image, x0, y0, x1 - x0, y1 - y0);
  }

  function drawOverlay() {
    // Readings waiting for their next fix, where they stand for now.
    const r = dotRadius();
    for (const i of S.waiting) {
      ctx.fillStyle = colourOf(i);
      ctx.beginPath();
      ctx.arc(sx(S.X[i]), sy(S.Y[i]), r, 0, 2 * Math.PI);
      ctx.fill();
    }
    // Line labels, at each line's first reading with a position, and the
    // comments as red marks with their text: a label only where it has room.
    const boxes = [];
    const room = (x, y, w, h) => {
      for (const b of boxes) if (x < b[2] && b[0] < x + w && y < b[3] && b[1] < y + h) return false;
      boxes.push([x, y, x + w, y + h]);
      return true;
    };
    ctx.font = 'bold 12px system-ui, sans-serif';
    ctx.lineWidth = 3;
    ctx.strokeStyle = '#ffffff';
    ctx.fillStyle = '#222222';
    for (const line of S.lines.values()) {
      if (line.first < 0) continue;
      const x = sx(S.X[line.first]) + 5, y = sy(S.Y[line.first]) - 5;
      if (x < -80 || y < -20 || x > W + 20 || y > H + 20) continue;
      if (!room(x, y - 12, ctx.measureText(line.name).width, 14)) continue;
      ctx.strokeText(line.name, x, y);
      ctx.fillText(line.name, x, y);
    }
    ctx.font = '12px system-ui, sans-serif';
    for (const c of S.comments.values()) {
      if (!c.placed) continue;
      const x = sx(c.x), y = sy(c.y);
      if (x < -100 || y < -20 || x > W + 20 || y > H + 20) continue;
      ctx.fillStyle = '#d62728';
      ctx.beginPath();
      ctx.moveTo(x, y - 6);
      ctx.lineTo(x + 5, y + 3);
      ctx.lineTo(x - 5, y + 3);
      ctx.closePath();
      ctx.fill();
      if (!room(x + 7, y - 8, ctx.measureText(c.text).width, 14)) continue;
      ctx.strokeStyle = '#ffffff';
      ctx.strokeText(c.text, x + 7, y + 4);
      ctx.fillStyle = '#333333';
      ctx.fillText(c.text, x + 7, y + 4);
    }
    // The newest position.
    const here = newestPosition();
    if (here) {
      const x = sx(here.x), y = sy(here.y);
      ctx.fillStyle = 'rgba(26,115,232,0.18)';
      ctx.beginPath();
      ctx.arc(x, y, 14, 0, 2 * Math.PI);
      ctx.fill();
      ctx.fillStyle = '#1a73e8';
      ctx.strokeStyle = '#ffffff';
      ctx.lineWidth = 2.5;
      ctx.beginPath();
      ctx.arc(x, y, 6.5, 0, 2 * Math.PI);
      ctx.fill();
      ctx.stroke();
    }
    scaleBar();
    northArrow();
  }

  // A round length near a fifth of the map's width: 1, 2 or 5 times a power of ten.
  function roundLength(about) {
    const p = Math.pow(10, Math.floor(Math.log10(about)));
    for (const m of [5, 2, 1]) if (m * p <= about) return m * p;
    return p;
  }

  function scaleBar() {
    const len = roundLength(W / 5 / view.k);
    const px = len * view.k, x = 12, y = H - 14;
    ctx.strokeStyle = '#333333';
    ctx.lineWidth = 1.5;
    ctx.fillStyle = 'rgba(255,255,255,0.75)';
    ctx.fillRect(x - 4, y - 20, px + 8, 26);
    ctx.beginPath();
    ctx.moveTo(x, y - 5);
    ctx.lineTo(x, y);
    ctx.lineTo(x + px, y);
    ctx.lineTo(x + px, y - 5);
    ctx.stroke();
    ctx.fillStyle = '#333333';
    ctx.font = '12px system-ui, sans-serif';
    ctx.textAlign = 'center';
    const unit = S.unit || 'm';
    const text = unit === 'm' && len >= 1000 ? len / 1000 + ' km'
      : (len < 1 ? len.toPrecision(1) : len) + ' ' + unit;
    ctx.fillText(text, x + px / 2, y - 8);
    ctx.textAlign = 'left';
  }

  function northArrow() {
    const x = W - 22, y = H - 44;
    ctx.fillStyle = '#333333';
    ctx.beginPath();
    ctx.moveTo(x, y - 12);
    ctx.lineTo(x + 8, y + 12);
    ctx.lineTo(x, y + 6);
    ctx.lineTo(x - 8, y + 12);
    ctx.closePath();
    ctx.fill();
    ctx.font = 'bold 12px system-ui, sans-serif';
    ctx.textAlign = 'center';
    ctx.fillText(S.local ? '+y' : 'N', x, y + 28);
    ctx.textAlign = 'left';
  }

  function newestPosition() {
    const fixNewer = S.fix && S.fixArrival >= S.hereArrival;
    if (S.here && !fixNewer) return S.here;
    if (S.fix) return S.fix;
    if (S.newest >= 0 && S.P[S.newest]) return { x: S.X[S.newest], y: S.Y[S.newest] };
    return null;
  }

  // The box of every reading with a position and the newest position.
  function bounds() {
    let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    const add = (x, y) => {
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    };
    for (let i = 0; i < S.cap; i++) if (S.present[i] && S.P[i]) add(S.X[i], S.Y[i]);
    for (const c of S.comments.values()) if (c.placed) add(c.x, c.y);
    const here = newestPosition();
    if (here) add(here.x, here.y);
    return x0 <= x1 ? { x0, x1, y0, y1 } : null;
  }

  let boundsCache = null, boundsCount = -1;
  function keepInView() {
    if (mode === 'fit') {
      if (boundsCount !== S.count + S.placed || !boundsCache) {
        boundsCache = bounds();
        boundsCount = S.count + S.placed;
      }
      const b = boundsCache;
      if (!b) return;
      const spanX = Math.max(b.x1 - b.x0, 10), spanY = Math.max(b.y1 - b.y0, 10);
      const k = Math.min((W - 60) / spanX, (H - 60) / spanY);
      const cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
      // Redrawn only when the survey no longer fits, or fits in far less room.
      const fits = sx(b.x0) >= 20 && sx(b.x1) <= W - 20 && sy(b.y1) >= 20 && sy(b.y0) <= H - 20;
      if (!fits || view.k < k * 0.6 || layerView === null) {
        view.k = k;
        view.cx = cx;
        view.cy = cy;
      }
    } else if (mode === 'follow') {
      const here = newestPosition();
      if (!here) return;
      const x = sx(here.x), y = sy(here.y);
      if (x < W * 0.2 || x > W * 0.8 || y < H * 0.2 || y > H * 0.8) {
        view.cx = here.x;
        view.cy = here.y;
      }
    }
  }

  // --- the profile, as the logger's graphic screen draws it --------------------
  function niceRange(lo, hi) {
    if (!(lo <= hi)) return [0, 100];
    if (hi - lo < 1e-9) {
      lo -= 1;
      hi += 1;
    }
    const step0 = (hi - lo) / 4;
    const p = Math.pow(10, Math.floor(Math.log10(step0)));
    const step = [1, 2, 2.5, 5, 10].map((m) => m * p).find((s) => s >= step0);
    return [Math.floor(lo / step) * step, Math.floor(lo / step) * step + 4 * step];
  }

  const shortNumber = (v) => {
    const a = Math.abs(v);
    if (a >= 1e6) return (v / 1e6).toPrecision(3).replace(/\.?0+$/, '') + 'M';
    if (a >= 1e4) return (v / 1e3).toPrecision(3).replace(/\.?0+$/, '') + 'K';
    return String(Math.round(v * 1000) / 1000);
  };

  function drawProfile() {
    const w = profile.width / dpr, h = profile.height / dpr;
    pctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    pctx.fillStyle = '#000000';
    pctx.fillRect(0, 0, w, h);
    const lineHead = document.getElementById('profile-line');
    const valuesHead = document.getElementById('profile-values');
    if (S.newest < 0) {
      lineHead.textContent = 'No readings yet';
      valuesHead.textContent = '';
      return;
    }
    const line = S.lines.get(S.L[S.newest]);
    const labelRoom = 44, top = 6, bottom = h - 6;
    const room = Math.max(1, Math.floor((w - labelRoom - 4) / 2));
    const nums = line ? line.nums.subarray(Math.max(0, line.size - room), line.size) : [];
    const cols = [];
    for (let c = 0; c < S.columns.length; c++)
      for (const i of nums) if (Number.isFinite(S.V[c][i])) { cols.push(c); break; }
    let lo = Infinity, hi = -Infinity;
    for (const c of cols) for (const i of nums) {
      const v = S.V[c][i];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    const [rmin, rmax] = niceRange(lo, hi);
    const row = (v) => bottom - (v - rmin) / (rmax - rmin) * (bottom - top);
    // The band's border lines, its grid (the zero line solid) and range.
    const right = w - labelRoom;
    pctx.strokeStyle = '#ffffff';
    pctx.lineWidth = 1;
    pctx.beginPath();
    pctx.moveTo(0, top + 0.5);
    pctx.lineTo(right, top + 0.5);
    pctx.moveTo(0, bottom - 0.5);
    pctx.lineTo(right, bottom - 0.5);
    pctx.stroke();
    pctx.fillStyle = '#aaaaaa';
    pctx.font = '11px "DejaVu Sans Mono", monospace';
    for (let g = 0; g <= 4; g++) {
      const v = rmin + (rmax - rmin) * g / 4, y = Math.round(row(v)) + 0.5;
      if (g > 0 && g < 4) {
        pctx.strokeStyle = Math.abs(v) < 1e-9 ? '#ffffff' : '#555555';
        pctx.setLineDash(Math.abs(v) < 1e-9 ? [] : [2, 4]);
        pctx.beginPath();
        pctx.moveTo(0, y);
        pctx.lineTo(right, y);
        pctx.stroke();
        pctx.setLineDash([]);
      }
      pctx.fillText(shortNumber(v), right + 4, Math.min(bottom, Math.max(top + 9, y + 4)));
    }
    // The curves, the newest reading at the right; broken where a value is
    // missing or leaves the range.
    cols.forEach((c, k) => {
      pctx.strokeStyle = CURVE_COLOURS[k % CURVE_COLOURS.length];
      pctx.lineWidth = 1.5;
      pctx.beginPath();
      let pen = false;
      const first = right - 2 * (nums.length - 1);
      nums.forEach((i, j) => {
        const v = S.V[c][i];
        if (!Number.isFinite(v) || v < rmin || v > rmax) {
          pen = false;
          return;
        }
        const x = first + 2 * j, y = row(v);
        if (pen) pctx.lineTo(x, y); else pctx.moveTo(x, y);
        pen = true;
      });
      pctx.stroke();
    });
    const st = S.ST[S.newest];
    lineHead.textContent = 'Line ' + (line ? line.name : '?') +
      (Number.isFinite(st) ? '  Stn ' + st : '') + '  ' + timeText(S.T[S.newest]);
    valuesHead.replaceChildren(...cols.map((c, k) => {
      const span = document.createElement('span');
      const v = S.V[c][S.newest];
      span.style.color = CURVE_COLOURS[k % CURVE_COLOURS.length];
      span.textContent = S.columns[c].label + ' ' +
        (Number.isFinite(v) ? v.toFixed(2) : '-') + ' ' + S.columns[c].unit;
      return span;
    }));
  }

  function timeText(t) {
    if (!Number.isFinite(t)) return '';
    const s = Math.floor(t / 100) % 86400;
    const two = (n) => String(n).padStart(2, '0');
    return two(Math.floor(s / 3600)) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60);
  }

  // --- the header: counts, channel picker, legend ------------------------------
  const countEl = document.getElementById('count');
  const picker = document.getElementById('channel');
  let chosenName = null;

  function header() {
    countEl.textContent = S.count.toLocaleString() + ' readings' +
      (S.count !== S.placed ? ' (' + S.placed.toLocaleString() + ' placed)' : '');
  }

  const withValues = (c) => !!S.colHas[c];

  function fillPicker() {
    const usable = S.columns.map((_, c) => c).filter(withValues);
    const have = Array.from(picker.options).map((o) => Number(o.value));
    if (usable.join() === have.join()) return;
    picker.replaceChildren(...usable.map((c) => {
      const o = document.createElement('option');
      o.value = String(c);
      o.textContent = S.columns[c].label + ' (' + S.columns[c].unit + ')';
      return o;
    }));
    const wanted = usable.find((c) => S.columns[c].name === chosenName);
    setChannel(wanted !== undefined ? wanted : usable.length ? usable[0] : -1);
  }

  function setChannel(c) {
    channel = c;
    if (c >= 0) {
      picker.value = String(c);
      chosenName = S.columns[c].name;
    }
    [S.lo, S.hi] = rangeOf();
    layerView = null;
    legend();
    redraw();
  }

  function legend() {
    const box = document.getElementById('legend');
    box.hidden = !(channel >= 0 && S.lo <= S.hi);
    if (box.hidden) return;
    const num = (v) => String(Number(v.toPrecision(4)));
    document.getElementById('legend-unit').textContent = S.columns[channel].unit;
    document.getElementById('legend-hi').textContent = num(S.hi);
    document.getElementById('legend-lo').textContent = num(S.lo);
  }

  picker.addEventListener('change', () => setChannel(Number(picker.value)));

  // --- the stream --------------------------------------------------------------
  function note(text) {
    const box = document.getElementById('notes');
    box.hidden = false;
    document.getElementById('note-last').textContent = text;
    const li = document.createElement('li');
    li.textContent = text;
    const list = document.getElementById('note-list');
    list.prepend(li);
    while (list.children.length > 200) list.lastElementChild.remove();  // the newest kept
  }

  function place(i, x, y, placing) {
    const before = S.P[i];
    if (!before && placing) S.placed++;
    if (before && !placing) S.placed--;
    const moved = before && before !== WAITING && (S.X[i] !== x || S.Y[i] !== y || !placing);
    S.X[i] = x === null ? 0 : x;
    S.Y[i] = y === null ? 0 : y;
    S.P[i] = placing && x !== null ? placing : 0;
    if (S.P[i] === WAITING) S.waiting.add(i); else S.waiting.delete(i);
    if (moved) layerView = null;
    if (S.P[i] && S.P[i] !== WAITING) {
      const line = S.lines.get(S.L[i]);
      if (line) {
        if (line.first < 0 || S.T[i] < S.T[line.first]) line.first = i;
        if (!moved) {
          pendingDots.push(i);
          if (line.lastSettled >= 0 && line.lastSettled !== i) pendingTrack.push(line.lastSettled, i);
        }
        line.lastSettled = i;
      }
      widenRange(i);
    } else if (S.P[i]) {
      widenRange(i);
    }
  }

  function apply(e) {
    switch (e[0]) {
      case 'reset': {
        const keep = chosenName;
        S = fresh();
        S.generation = e[1];
        chosenName = keep;
        layerView = null;
        pendingDots = [];
        pendingTrack = [];
        boundsCache = null;
        picker.replaceChildren();
        channel = -1;
        document.getElementById('note-list').replaceChildren();
        document.getElementById('notes').hidden = true;
        break;
      }
      case 's':
        S.local = e[1] === 1;
        S.system = e[2];
        S.unit = e[3] || 'm';
        document.getElementById('system').textContent = e[2];
        break;
      case 'f':
        S.files.set(e[1], e[2]);
        break;
      case 'c':
        S.columns = e[1].map(([name, label, unit]) => ({ name, label, unit }));
        columnArrays();
        break;
      case 'l':
        S.lines.set(e[1], { name: e[3], direction: e[4], file: e[2], nums: new Int32Array(64),
          size: 0, first: -1, lastSettled: -1 });
        break;
      case 'r': {
        const [, n, lineId, station, time, x, y, placing, values] = e;
        grow(n);
        if (!S.present[n]) S.count++;
        S.present[n] = 1;
        S.L[n] = lineId;
        S.ST[n] = station === null ? NaN : station;
        S.T[n] = time === null ? NaN : time;
        for (let c = 0; c < S.V.length; c++) {
          const v = values[c];
          S.V[c][n] = v === null || v === undefined ? NaN : v;
          if (v !== null && v !== undefined) S.colHas[c] = true;
        }
        const line = S.lines.get(lineId);
        if (line) {
          if (line.size === line.nums.length) {
            const more = new Int32Array(line.nums.length * 2);
            more.set(line.nums);
            line.nums = more;
          }
          line.nums[line.size++] = n;
        }
        if (S.T[n] >= S.newestTime || S.newest < 0) {
          S.newest = n;
          if (Number.isFinite(S.T[n])) S.newestTime = S.T[n];
        }
        place(n, x, y, placing);
        break;
      }
      case 'm': {
        const [, n, , , x, y, placing, text] = e;
        S.comments.set(n, { x, y, placed: !!placing && x !== null, text });
        break;
      }
      case 'p': {
        const [, kind, n, x, y, placing] = e;
        if (kind === 'c') {
          const c = S.comments.get(n);
          if (c) Object.assign(c, { x, y, placed: !!placing && x !== null });
        } else if (n < S.cap && S.present[n]) {
          place(n, x, y, placing);
        }
        break;
      }
      case 'g':
        if (e[1] !== null && (e[4] === undefined || e[4] === null || e[4] >= S.fixTime)) {
          S.fix = { x: e[1], y: e[2] };
          if (Number.isFinite(e[4])) S.fixTime = e[4];
          S.fixArrival = ++S.arrival;
        }
        break;
      case 'h':
        if (e[1] !== null) {
          S.here = { x: e[1], y: e[2] };
          S.hereArrival = ++S.arrival;
        }
        break;
      case 'n':
        note(e[1]);
        break;
      case 'b': {
        const image = new Image();
        S.background = { x0: e[1], y0: e[2], x1: e[3], y1: e[4], image };
        image.onload = redraw;
        image.src = 'background.png?g=' + S.generation + tokenQuery('&');
        break;
      }
      case 'caught':
        S.caught = true;
        break;
    }
  }

  function tokenQuery(sep) {
    const t = new URLSearchParams(location.search).get('token');
    return t ? sep + 'token=' + encodeURIComponent(t) : '';
  }

  const link = document.getElementById('link');
  function connect() {
    const source = new EventSource('events' + tokenQuery('?'));
    source.onopen = () => {
      link.textContent = 'live';
      link.className = 'link on';
    };
    source.onerror = () => {
      // The browser tries again by itself, unless the answer was a refusal
      // (vxlive started again, with a new token: its new address is needed).
      link.textContent = source.readyState === EventSource.CLOSED ? 'offline: open the address vxlive printed' : 'reconnecting';
      link.className = 'link off';
    };
    source.onmessage = (m) => {
      const wasCaught = S.caught;
      for (const e of JSON.parse(m.data)) apply(e);
      fillPicker();
      header();
      redraw();
      if (S.caught && !wasCaught && perf.loadedAt === null)
        requestAnimationFrame(() => { perf.loadedAt = performance.now(); });
    };
  }

  // --- pan and zoom: mouse, wheel and touch through pointer events -------------
  const pointers = new Map();
  let tapStart = null;

  function touched() {
    gestureAt = performance.now();
    if (mode !== 'free') setMode('free');
    redraw();
  }

  function zoomAt(px, py, factor) {
    const wx = view.cx + (px - W / 2) / view.k, wy = view.cy - (py - H / 2) / view.k;
    view.k = Math.min(2000, Math.max(1e-4, view.k * factor));
    view.cx = wx - (px - W / 2) / view.k;
    view.cy = wy + (py - H / 2) / view.k;
  }

  const local = (ev) => {
    const r = map.getBoundingClientRect();
    return { x: ev.clientX - r.left, y: ev.clientY - r.top };
  };

  map.addEventListener('pointerdown', (ev) => {
    map.setPointerCapture(ev.pointerId);
    pointers.set(ev.pointerId, local(ev));
    tapStart = pointers.size === 1 ? { ...local(ev), at: performance.now() } : null;
    map.classList.add('dragging');
  });
  map.addEventListener('pointermove', (ev) => {
    if (!pointers.has(ev.pointerId)) return;
    const now = local(ev);
    if (pointers.size === 1) {
      const was = pointers.get(ev.pointerId);
      if (tapStart && Math.hypot(now.x - tapStart.x, now.y - tapStart.y) < 6) return;
      tapStart = null;
      view.cx -= (now.x - was.x) / view.k;
      view.cy += (now.y - was.y) / view.k;
      pointers.set(ev.pointerId, now);
      touched();
    } else if (pointers.size === 2) {
      const [a, b] = [...pointers.values()];
      const other = [...pointers.entries()].find(([id]) => id !== ev.pointerId)[1];
      const before = Math.hypot(a.x - b.x, a.y - b.y);
      const after = Math.hypot(now.x - other.x, now.y - other.y);
      const was = pointers.get(ev.pointerId);
      const mid0 = { x: (was.x + other.x) / 2, y: (was.y + other.y) / 2 };
      const mid1 = { x: (now.x + other.x) / 2, y: (now.y + other.y) / 2 };
      view.cx -= (mid1.x - mid0.x) / view.k;
      view.cy += (mid1.y - mid0.y) / view.k;
      if (before > 0 && after > 0) zoomAt(mid1.x, mid1.y, after / before);
      pointers.set(ev.pointerId, now);
      tapStart = null;
      touched();
    }
  });
  const release = (ev) => {
    if (tapStart && pointers.size === 1 && performance.now() - tapStart.at < 500) showReading(tapStart);
    pointers.delete(ev.pointerId);
    if (!pointers.size) map.classList.remove('dragging');
    tapStart = null;
  };
  map.addEventListener('pointerup', release);
  map.addEventListener('pointercancel', release);
  map.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    const p = local(ev);
    zoomAt(p.x, p.y, Math.exp(-ev.deltaY * (ev.deltaMode === 1 ? 0.05 : 0.0015)));
    touched();
  }, { passive: false });
  map.addEventListener('dblclick', (ev) => {
    const p = local(ev);
    zoomAt(p.x, p.y, 2);
    touched();
  });

  // A tap on a dot: what the reading is.
  function showReading(p) {
    const info = document.getElementById('info');
    let best = -1, bestD = 14;
    for (let i = 0; i < S.cap; i++) {
      if (!S.present[i] || !S.P[i]) continue;
      const d = Math.hypot(sx(S.X[i]) - p.x, sy(S.Y[i]) - p.y);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    if (best < 0) {
      info.hidden = true;
      return;
    }
    const line = S.lines.get(S.L[best]);
    const parts = ['Line ' + (line ? line.name : '?'), 'Stn ' + S.ST[best], timeText(S.T[best])];
    S.columns.forEach((c, k) => {
      const v = S.V[k][best];
      if (Number.isFinite(v)) parts.push(c.label + ' ' + v + ' ' + c.unit);
    });
    info.textContent = parts.join('  ');
    info.hidden = false;
  }

  function setMode(m) {
    mode = m;
    document.getElementById('fit').setAttribute('aria-pressed', String(m === 'fit'));
    document.getElementById('follow').setAttribute('aria-pressed', String(m === 'follow'));
    redraw();
  }
  document.getElementById('fit').addEventListener('click', () => {
    boundsCache = null;
    layerView = null;
    setMode('fit');
  });
  document.getElementById('follow').addEventListener('click', () => setMode('follow'));

  // What the tests and the benchmark look at.
  window.vxlive = {
    state: () => ({
      generation: S.generation, readings: S.count, placed: S.placed, caught: S.caught,
      newest: newestPosition(), newestReading: S.newest < 0 ? null :
        { number: S.newest, x: S.X[S.newest], y: S.Y[S.newest], placing: S.P[S.newest] },
      channel: channel >= 0 ? S.columns[channel].name : null, system: S.system,
      lines: S.lines.size, comments: S.comments.size,
      background: !!(S.background && S.background.image.complete && S.background.image.naturalWidth),
    }),
    reading: (n) => (n < S.cap && S.present[n] ? { x: S.X[n], y: S.Y[n], placing: S.P[n],
      screen: { x: sx(S.X[n]), y: sy(S.Y[n]) }, colour: colourOf(n) } : null),
    newestTimeOfDay: () => (S.newest < 0 || !Number.isFinite(S.T[S.newest]) ? null :
      S.T[S.newest] % 8640000),
    positions: () => {
      const out = [];
      for (let i = 0; i < S.cap; i++) if (S.present[i] && S.P[i]) out.push([i, S.T[i], S.X[i], S.Y[i]]);
      return out;
    },
    perf,
  };

  window.addEventListener('resize', resize);
  setMode('fit');
  resize();
  connect();
})();
