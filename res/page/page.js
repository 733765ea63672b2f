(function () {
  var table = document.getElementById('tree');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var children = {};
  rows.forEach(function (row) {
    var parent = row.dataset.parent;
    (children[parent] = children[parent] || []).push(row);
  });
  function compare(key, ascending) {
    return function (a, b) {
      var dirA = a.classList.contains('dir'), dirB = b.classList.contains('dir');
      if (dirA !== dirB) return dirA ? -1 : 1;
      var nameA = a.dataset.name, nameB = b.dataset.name;
      var byName = nameA < nameB ? -1 : nameA > nameB ? 1 : 0;
      var order = key === 'name' ? byName : Number(a.dataset[key]) - Number(b.dataset[key]);
      if (!ascending) order = -order;
      return order !== 0 ? order : byName;
    };
  }
  // A first click sorts numbers largest first and names from A; the next click turns it round.
  function sortBy(head, key) {
    var current = head.getAttribute('aria-sort');
    var ascending = current ? current === 'descending' : key === 'name';
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
      cell.removeAttribute('aria-sort');
    });
    head.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var ordered = [];
    (function visit(id) {
      (children[id] || []).slice().sort(compare(key, ascending)).forEach(function (row) {
        ordered.push(row);
        visit(row.dataset.id);
      });
    })('0');
    ordered.forEach(function (row) { body.appendChild(row); });
  }
  Array.prototype.forEach.call(table.tHead.rows[0].cells, function (head) {
    var key = head.dataset.key;
    if (key) head.addEventListener('click', function () { sortBy(head, key); });
  });
})();
