// ZavuzaDa dashboard: refreshes the live part of a page every few seconds
// (as often as the page says) without reloading it, keeping the check boxes
// the operator has ticked.
// The server escapes every text it puts into the part.
'use strict';

(function () {
  const live = document.getElementById('live');
  let last = live ? live.innerHTML : '';
  let busy = false;

  function checkedIds() {
    return new Set(Array.from(live.querySelectorAll('input[name=id]:checked'), (box) => box.value));
  }

  async function refresh() {
    if (busy || document.hidden) {
      return;
    }
    busy = true;
    try {
      const reply = await fetch(location.href, {
        headers: { 'X-Dashboard-Live': '1' },
        credentials: 'same-origin',
        cache: 'no-store',
      });
      if (reply.status === 401) {
        location.assign('/login');
        return;
      }
      if (!reply.ok) {
        return;
      }
      const html = await reply.text();
      if (html !== last) {
        const checked = checkedIds();
        live.innerHTML = html;
        last = html;
        live.querySelectorAll('input[name=id]').forEach((box) => {
          box.checked = checked.has(box.value);
        });
      }
    } catch (e) {
      // The server is away for a moment: the next round tries again.
    } finally {
      busy = false;
    }
  }

  const period = live ? Number(live.dataset.poll) : 0;
  if (period >= 1000) {
    setInterval(refresh, period);
  }

  // "Select all" in a view's header ticks every row of the page.
  document.addEventListener('change', (event) => {
    const box = event.target;
    if (box.classList && box.classList.contains('all')) {
      const table = box.closest('table');
      table.querySelectorAll('input[name=id]').forEach((row) => {
        row.checked = box.checked;
      });
    }
  });
})();
